#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/UImanager.h"
#include "state/GeneralData.h"
#include "support/EntityFixture.h"

namespace Quenby {
namespace {

using Testing::LogLinesOf;

// A UI manager with two faded panels (quit and welcome, with canvas groups at alpha 0 and off),
// a ratings panel without canvas group, a message line and the phone catalog's canvas.
class UImanagerTest : public Testing::EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        Platform::Scene& scene = engine.ActiveScene();
        events = &scene.CreateRoot("EventSystem").AddComponent<Platform::EventSystem>();
        quit = &Panel("PanelQuit", true);
        welcome = &Panel("PanelWelcome", true);
        ratings = &Panel("PanelRatings", false);
        catalog = &scene.CreateRoot("CanvasCatalog");
        catalog->AddComponent<Platform::CanvasScaler>();
        content = &catalog->AddChild("PanelContent2D");
        content->AddComponent<Platform::RectTransform>();
        line = &scene.CreateRoot("TextMessages").AddComponent<Platform::Text>();
        ui = &scene.CreateRoot("UImanager").AddComponent<UImanager>();
        ui->m_pnlQuit = quit->GetHandle();
        ui->m_pnlWelcome = welcome->GetHandle();
        ui->m_pnlRatings = ratings->GetHandle();
        ui->m_cnvCatalog = catalog->GetHandle();
        ui->m_trPanelContent2D = content->GetHandle();
        ui->m_txtMessages = line->GetHandle<Platform::Text>();
        RunFrames(1);
    }
    void TearDown() override { EntityFixture::TearDown(); }

    Platform::SceneObject& Panel(const std::string& name, bool withGroup) {
        Platform::SceneObject& panel = engine.ActiveScene().CreateRoot(name);
        if (withGroup) panel.AddComponent<Platform::CanvasGroup>().alpha = 0;
        panel.SetActive(false);
        return panel;
    }
    static float Alpha(Platform::SceneObject& panel) { return panel.GetComponent<Platform::CanvasGroup>()->alpha; }
    static int State(UIobjectID id) {
        for (const auto& [entry, state] : *UImanager::m_objects)
            if (entry == id) return state.m_fadingState;
        return 99;
    }
    void Send(EntityMessage msg, const MessageData& data = {}) { EntityDB::SendMessage("UImanager", "", msg, data); }

    Platform::EventSystem* events = nullptr;
    Platform::SceneObject *quit = nullptr, *welcome = nullptr, *ratings = nullptr, *catalog = nullptr,
                          *content = nullptr;
    Platform::Text* line = nullptr;
    UImanager* ui = nullptr;
};

TEST_F(UImanagerTest, TheTableHoldsEveryPanelInOrderAndTakesItsCanvasGroup) {
    std::vector<UIobjectID> ids;
    for (const auto& [id, state] : *UImanager::m_objects) {
        ids.push_back(id);
        EXPECT_TRUE(state.m_bDeactivateWhenFaded);
    }
    EXPECT_EQ(ids, (std::vector<UIobjectID>{
                       UIobjectID::WaitTrail, UIobjectID::WaitTrail2, UIobjectID::CanvasCardboardStuff,
                       UIobjectID::PanelCardboardWait, UIobjectID::PanelCardboardRecenter,
                       UIobjectID::PanelDownloadContents, UIobjectID::ProgressBarDownloadContents,
                       UIobjectID::PanelQuit, UIobjectID::PanelControllerInactive, UIobjectID::PanelNoNetwork,
                       UIobjectID::PanelWelcome, UIobjectID::PanelRatings, UIobjectID::PanelMyVote}));
}

TEST_F(UImanagerTest, AShowFromAlphaZeroLastsAQuarterSecondAtAnyFrameRate) {
    for (int fps : {7, 30, 50, 61, 90}) {
        Send(EntityMessage::GENERIC_HideImmediate, UIobjectID::PanelQuit);
        Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
        EXPECT_TRUE(quit->ActiveSelf());  // on at once
        const int frames = static_cast<int>(std::ceil(UIobjectState::fadeDuration * fps - 1e-3f));
        RunFrames(frames - 1, 1.0f / fps);
        EXPECT_LT(Alpha(*quit), 1) << fps << " fps";
        EXPECT_EQ(State(UIobjectID::PanelQuit), 1) << fps << " fps";
        RunFrames(1, 1.0f / fps);
        EXPECT_EQ(Alpha(*quit), 1) << fps << " fps";
        EXPECT_EQ(State(UIobjectID::PanelQuit), 0) << fps << " fps";
    }
}

TEST_F(UImanagerTest, AHideDuringAFadeInReversesItFromTheCurrentAlpha) {
    const float dt = 1.0f / 32;  // an eighth of the fade per frame, exactly
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
    RunFrames(4, dt);
    EXPECT_EQ(Alpha(*quit), 0.5f);
    Send(EntityMessage::GENERIC_Hide, UIobjectID::PanelQuit);
    RunFrames(3, dt);
    EXPECT_TRUE(quit->ActiveSelf());
    EXPECT_EQ(State(UIobjectID::PanelQuit), -1);
    RunFrames(1, dt);  // 0.125 s after the hide
    EXPECT_EQ(Alpha(*quit), 0);
    EXPECT_FALSE(quit->ActiveSelf());
    EXPECT_EQ(State(UIobjectID::PanelQuit), 0);
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
    RunFrames(2, dt);
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);  // again: the fade goes on from 0.25
    RunFrames(1, dt);
    EXPECT_EQ(Alpha(*quit), 0.375f);
}

// A panel closed by a person still fades out for a moment; the touches of that moment go to what
// lies behind it, and it takes them again once shown.
TEST_F(UImanagerTest, APanelFadingOutTakesNoTouchesUntilShownAgain) {
    auto blocks = [&] { return quit->GetComponent<Platform::CanvasGroup>()->blocksRaycasts; };
    Send(EntityMessage::GENERIC_ShowImmediate, UIobjectID::PanelQuit);
    EXPECT_TRUE(blocks());
    Send(EntityMessage::GENERIC_Hide, UIobjectID::PanelQuit);
    RunFrames(1, 1.0f / 32);
    EXPECT_TRUE(quit->ActiveSelf()) << "still fading";
    EXPECT_FALSE(blocks());
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
    EXPECT_TRUE(blocks());
}

TEST_F(UImanagerTest, HideAllFadesEveryPanelOutAlsoTheHiddenOnes) {
    Send(EntityMessage::GENERIC_ShowImmediate, UIobjectID::PanelWelcome);
    Send(EntityMessage::GENERIC_ShowImmediate, UIobjectID::PanelRatings);
    EXPECT_EQ(Alpha(*welcome), 1);
    Send(EntityMessage::GENERIC_Hide, UIobjectID::ALL);
    EXPECT_EQ(State(UIobjectID::PanelQuit), -1);
    EXPECT_EQ(State(UIobjectID::WaitTrail), -1);  // no panel in this scene: skipped
    RunFrames(1);
    EXPECT_FALSE(ratings->ActiveSelf());  // no canvas group: off at once
    EXPECT_TRUE(welcome->ActiveSelf());
    RunFrames(15);
    EXPECT_FALSE(welcome->ActiveSelf());
    EXPECT_FALSE(quit->ActiveSelf());
    EXPECT_EQ(State(UIobjectID::PanelQuit), 0);
    EXPECT_EQ(State(UIobjectID::PanelRatings), -1);  // stays fading: switched off every frame
}

TEST_F(UImanagerTest, ImmediateShowAndHideSetAlphaAndStateAtOnce) {
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
    RunFrames(2);
    Send(EntityMessage::GENERIC_ShowImmediate, UIobjectID::PanelQuit);
    EXPECT_EQ(Alpha(*quit), 1);
    EXPECT_EQ(State(UIobjectID::PanelQuit), 0);
    Send(EntityMessage::GENERIC_HideImmediate, UIobjectID::PanelQuit);
    EXPECT_EQ(Alpha(*quit), 0);
    EXPECT_FALSE(quit->ActiveSelf());
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelRatings);  // no canvas group: steady at once
    RunFrames(1);
    EXPECT_TRUE(ratings->ActiveSelf());
    EXPECT_EQ(State(UIobjectID::PanelRatings), 0);
}

TEST_F(UImanagerTest, IdsWithoutEntryAndDataOfTheWrongKindChangeNothing) {
    Send(EntityMessage::GENERIC_Show, UIobjectID::ButtonDownloadContents);
    Send(EntityMessage::GENERIC_Show, UIobjectID::ALL);
    auto lines = LogLinesOf([&] {
        Send(EntityMessage::GENERIC_Show, MessageData());
        Send(EntityMessage::GENERIC_Hide, ButtonId::Button_Quit);
    });
    EXPECT_EQ(lines.size(), 2u);
    for (const auto& [id, state] : *UImanager::m_objects) EXPECT_EQ(state.m_fadingState, 0) << ToString(id);
    EXPECT_FALSE(quit->ActiveSelf());
}

TEST_F(UImanagerTest, MessagesBeforeTheTableExistAreIgnored) {
    UImanager::Reset();
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
    Send(EntityMessage::GENERIC_Hide, UIobjectID::ALL);
    RunFrames(1);
    EXPECT_FALSE(quit->ActiveSelf());
}

TEST_F(UImanagerTest, DestroyedPanelsAreSkipped) {
    Send(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
    quit->Destroy();
    RunFrames(20);
    Send(EntityMessage::GENERIC_HideImmediate, UIobjectID::PanelQuit);
    EXPECT_EQ(State(UIobjectID::PanelQuit), 0);
}

TEST_F(UImanagerTest, ANoticeStaysForItsPeriodAfterTheLastOneAndThenClears) {
    Send(EntityMessage::UIMANAGER_SetTextInfo, "msg_content_error");  // no translation: the id
    EXPECT_EQ(line->text, "msg_content_error");
    RunFrames(3 * 60);
    Send(EntityMessage::UIMANAGER_SetTextInfo, "msg_content_error");  // the same id still restarts
    RunFrames(static_cast<int>(4.9f * 60));
    EXPECT_EQ(line->text, "msg_content_error");
    RunFrames(12);
    EXPECT_EQ(line->text, "");
    EXPECT_EQ(ui->m_messageTime, ui->m_messagePeriod);
}

TEST_F(UImanagerTest, AdaptUIWidensTheCatalogOnScreensWiderThanNineByFourteen) {
    struct Case {
        int width, height;
        float dpi;
        int threshold;
        int newThreshold;
        bool wide;
        const char* log;
    } cases[] = {
        {1536, 2048, 264, 10, 16, true, "--------------------------- 0.75, 0.64285713"},
        {1080, 1920, 480, 10, 30, false, "--------------------------- 0.5625, 0.64285713"},
        {1920, 1080, 96, 10, 10, true, "--------------------------- 1.7777778, 0.64285713"},  // never shrinks
        {900, 1400, 160, 7, 7, false, "--------------------------- 0.64285713, 0.64285713"},  // exactly 9:14
    };
    for (const auto& c : cases) {
        engine.GetDevice().screenWidth = c.width;
        engine.GetDevice().screenHeight = c.height;
        engine.GetDevice().dpi = c.dpi;
        events->pixelDragThreshold = c.threshold;
        auto* scaler = catalog->GetComponent<Platform::CanvasScaler>();
        auto* rect = content->GetComponent<Platform::RectTransform>();
        scaler->matchWidthOrHeight = 0;
        rect->offsetMax = {0, 0};
        auto lines = LogLinesOf([&] { Send(EntityMessage::UIMANAGER_AdaptUI); });
        EXPECT_EQ(lines, (std::vector<std::string>{c.log}));
        EXPECT_EQ(events->pixelDragThreshold, c.newThreshold) << c.width << "x" << c.height;
        EXPECT_EQ(scaler->matchWidthOrHeight, c.wide ? 0.4f : 0.0f) << c.width << "x" << c.height;
        EXPECT_EQ(rect->offsetMax, (c.wide ? Platform::Vec2{-900, 0} : Platform::Vec2{0, 0}))
            << c.width << "x" << c.height;
    }
}

// Each adaptation scales the threshold the event system had, not the one an earlier adaptation
// made; a threshold set by someone else in between is the new base.
TEST_F(UImanagerTest, AdaptUIScalesTheDragThresholdFromItsBaseValue) {
    engine.GetDevice().dpi = 480;
    events->pixelDragThreshold = 10;
    for (int call = 1; call <= 3; ++call) {
        Send(EntityMessage::UIMANAGER_AdaptUI);
        EXPECT_EQ(events->pixelDragThreshold, 30) << "call " << call;
    }
    events->pixelDragThreshold = 4;
    Send(EntityMessage::UIMANAGER_AdaptUI);
    Send(EntityMessage::UIMANAGER_AdaptUI);
    EXPECT_EQ(events->pixelDragThreshold, 12);
}

TEST_F(UImanagerTest, LocalizeSetsEveryLabelOfThePanelsByItsName) {
    GeneralData::languageData = LanguageData{};
    GeneralData::localizedString = nlohmann::ordered_json::parse(R"({
        "en": {"lbl_quit": "Quit?"},
        "it": {"lbl_quit": "Uscire?", "lbl_keep": " ", "lbl_welcome": "Benvenuto"}})");
    struct Case {
        Platform::SceneObject* panel;
        const char* name;
        bool active;
        const char* text;
    } cases[] = {
        {quit, "lbl_quit", true, "Uscire?"},
        {quit, "lbl_keep", true, "as designed"},       // a single space keeps the label's text
        {quit, "lbl_unknown", true, "lbl_unknown"},    // no entry: the name itself
        {welcome, "lbl_welcome", false, "Benvenuto"},  // switched-off labels too
        {catalog, "lbl_quit", true, "as designed"},    // not a managed panel
    };
    std::vector<Platform::Text*> labels;
    for (const auto& c : cases) {
        Platform::SceneObject& o = c.panel->AddChild("row").AddChild(c.name);
        o.SetActive(c.active);
        labels.push_back(&o.AddComponent<Platform::Text>());
        labels.back()->text = "as designed";
    }
    Send(EntityMessage::GENERIC_Localize);
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->text, cases[i].text) << cases[i].name;
}

TEST_F(UImanagerTest, ANoticeShowsTheTranslationOfItsId) {
    GeneralData::languageData = LanguageData{};
    GeneralData::localizedString =
        nlohmann::ordered_json::parse(R"({"it": {"msg_no_internet_connection": "Nessuna rete"}})");
    Send(EntityMessage::UIMANAGER_SetTextInfo, "msg_no_internet_connection");
    EXPECT_EQ(line->text, "Nessuna rete");
}

}  // namespace
}  // namespace Quenby
