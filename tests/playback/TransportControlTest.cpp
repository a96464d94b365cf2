// The transport controls: showing and hiding, the timeline (cursor and clicks), the texts, and the
// requests their buttons send to the media manager.

#include <gmock/gmock.h>

#include "framework/EntityDB.h"
#include "input/InputManager.h"
#include "input/InputTarget.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playback/TransportControl.h"
#include "state/GeneralData.h"
#include "support/EntityFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The requests reaching the media manager, as "MESSAGE" or "MESSAGE value".
std::vector<std::string>& Requests() {
    static std::vector<std::string> requests;
    return requests;
}
class MediaManager : public Probe {
public:
    void DeliverMessage(EntityMessage msg, const MessageData& data, float) override {
        std::string text = ToString(msg);
        if (data.Holds<float>()) text += " " + std::to_string(data.As<float>());
        if (data.Holds<bool>()) text += data.As<bool>() ? " true" : " false";
        Requests().push_back(text);
    }
};

class TransportControlTest : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        Requests().clear();
        GeneralData::buildModality = BuildModality::Oculus;
        Platform::Scene& scene = engine.ActiveScene();
        Add<MediaManager>("MediaManager");
        canvas = &scene.CreateRoot("Controls");
        play = &canvas->AddChild("Play");
        pause = &canvas->AddChild("Pause");
        start = &canvas->AddChild("Start");
        end = &canvas->AddChild("End");
        cursor = &canvas->AddChild("Cursor");
        start->GetTransform().SetPosition({-1, 0, 2});
        end->GetTransform().SetPosition({1, 0, 2});
        title = &canvas->AddChild("Title").AddComponent<Platform::Text>();
        time = &canvas->AddChild("Time").AddComponent<Platform::Text>();
        controls = &Add<TransportControl>("TransportControl");
        controls->m_cnvControls = canvas->GetHandle();
        controls->m_btnPlay = play->GetHandle();
        controls->m_btnPause = pause->GetHandle();
        controls->m_timelineCursorMin = start->GetHandle();
        controls->m_timelineCursorMax = end->GetHandle();
        controls->m_timelineCursor = cursor->GetHandle();
        controls->m_txtMediaTitle = title->GetHandle<Platform::Text>();
        controls->m_txtMediaTime = time->GetHandle<Platform::Text>();
        play->SetActive(true);
        RunFrames(1);
    }
    void Send(EntityMessage msg, const MessageData& data = {}) {
        EntityDB::SendMessage("TransportControl", "", msg, data);
    }
    void Click(ButtonId id) {
        InputTarget& target = engine.ActiveScene().CreateRoot("Target").AddComponent<InputTarget>();
        target.m_type = id;
        Send(EntityMessage::UI_Click, MessageData(target));
    }

    Platform::SceneObject *canvas = nullptr, *play = nullptr, *pause = nullptr, *start = nullptr, *end = nullptr,
                          *cursor = nullptr;
    Platform::Text *title = nullptr, *time = nullptr;
    TransportControl* controls = nullptr;
};

TEST_F(TransportControlTest, StartsHiddenWithThePauseButtonUp) {
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_TRUE(pause->ActiveSelf());
    EXPECT_FALSE(play->ActiveSelf());
}

TEST_F(TransportControlTest, ShowingWhatIsShownChangesNothing) {
    Send(EntityMessage::GENERIC_Show, true);
    EXPECT_TRUE(canvas->ActiveSelf());
    Click(ButtonId::Button_Pause);
    Send(EntityMessage::GENERIC_Activate, true);
    EXPECT_TRUE(play->ActiveSelf());
    Send(EntityMessage::GENERIC_Show, false);
    Send(EntityMessage::GENERIC_Show, false);
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_TRUE(play->ActiveSelf());  // no message resets the buttons
}

TEST_F(TransportControlTest, TheButtonsSendTheirRequests) {
    Click(ButtonId::Button_Pause);
    EXPECT_TRUE(play->ActiveSelf());
    EXPECT_FALSE(pause->ActiveSelf());
    Click(ButtonId::Button_Play);
    EXPECT_FALSE(play->ActiveSelf());
    EXPECT_TRUE(pause->ActiveSelf());
    Click(ButtonId::Button_Home);
    Click(ButtonId::Button_Exit);
    Send(EntityMessage::UI_Click);
    EXPECT_THAT(Requests(),
                ElementsAre("GENERIC_Pause", "MEDIAMANAGER_ActivateTransportControl true", "GENERIC_Unpause",
                            "MEDIAMANAGER_ActivateTransportControl true", "GENERIC_Stop"));
}

// The timeline runs from (-1, 0, 2) to (1, 0, 2): a click seeks to where the pointer ray from the
// head crosses the controls' plane, clamped; the 3D cursor, on a wall 8 m away, plays no part.
TEST_F(TransportControlTest, AHeadsetTimelineClickSeeksWhereTheRayCrossesTheControls) {
    const std::pair<Platform::Vec3, float> cases[] = {
        {{-1, 0, 2}, 0}, {{1, 0, 2}, 1},          {{-3, 0, 2}, 0},
        {{2, 0, 2}, 1},  {{0, 0.5f, 1.5f}, 0.5f}, {{0.5f, -2, 2}, 0.75f},
    };
    for (const auto& [point, t] : cases) {
        Requests().clear();
        Quenby::InputManager::m_rayOrigin = {0, 0, 0};
        Quenby::InputManager::m_rayDirection = point.Normalized();
        Quenby::InputManager::m_cursorPosition = point.Normalized() * 8;
        Click(ButtonId::Button_Timeline);
        EXPECT_THAT(Requests(),
                    ElementsAre("GENERIC_GoTo " + std::to_string(t), "MEDIAMANAGER_ActivateTransportControl true"))
            << point.x << "," << point.y << "," << point.z;
    }
    EXPECT_FLOAT_EQ(controls->TimelineLength(), 2);
    EXPECT_EQ(controls->TimelineAxis(), (Platform::Vec3{1, 0, 0}));
}

// On the phone the controls lie on a screen canvas: the timeline's ends and the tap are pixels.
TEST_F(TransportControlTest, APhoneTimelineTapSeeksWhereItIsTapped) {
    GeneralData::buildModality = BuildModality::NoVR;
    start->GetTransform().SetPosition({100, 50, 0});
    end->GetTransform().SetPosition({300, 50, 0});
    for (auto [x, t] : {std::pair{200.0f, 0.5f}, {150.0f, 0.25f}, {290.0f, 0.95f}}) {
        Requests().clear();
        engine.GetInput().SetTouch(0, {x, 60}, Platform::TouchPhase::Ended);
        Click(ButtonId::Button_Timeline);
        EXPECT_THAT(Requests(),
                    ElementsAre("GENERIC_GoTo " + std::to_string(t), "MEDIAMANAGER_ActivateTransportControl true"))
            << x;
    }
}

TEST_F(TransportControlTest, TheCursorAndTheTexts) {
    Send(EntityMessage::TRANSPORTCONTROL_SetCursorPos, 0.5f);
    EXPECT_EQ(cursor->GetTransform().Position(), (Platform::Vec3{0, 0, 2}));
    Send(EntityMessage::TRANSPORTCONTROL_WriteTitle, "Night Train");
    Send(EntityMessage::TRANSPORTCONTROL_WriteTime, "01:15 / 02:00");
    EXPECT_EQ(title->text, "Night Train");
    EXPECT_EQ(time->text, "01:15 / 02:00");
    Click(ButtonId::Button_Pause);
    Send(EntityMessage::GENERIC_Reset);
    EXPECT_EQ(title->text, "");
    EXPECT_EQ(time->text, "");
    EXPECT_TRUE(play->ActiveSelf());
}

// On an interface timeline the marker is a rectangle laid out from its anchors: it follows the
// position (its middle at the share of the way from the start to the end), also after a layout.
TEST_F(TransportControlTest, TheMarkerOfAnInterfaceTimelineFollowsThePosition) {
    auto element = [](Platform::SceneObject& object, Platform::Vec2 min, Platform::Vec2 max) {
        auto& rect = object.AddComponent<Platform::RectTransform>();
        rect.anchorMin = min;
        rect.anchorMax = max;
        rect.Layout();
        return &rect;
    };
    Platform::SceneObject& bar = engine.ActiveScene().CreateRoot("Timeline");
    bar.AddComponent<Platform::RectTransform>().SetRootSize({200, 20});
    start = &bar.AddChild("TimelineStart");
    element(*start, {0, 0.5f}, {0, 0.5f});
    end = &bar.AddChild("TimelineEnd");
    element(*end, {1, 0.5f}, {1, 0.5f});
    Platform::SceneObject& marker = bar.AddChild("TimelineCursor");
    Platform::RectTransform* rect = element(marker, {0, 0}, {0.02f, 1});
    controls->m_timelineCursorMin = start->GetHandle();
    controls->m_timelineCursorMax = end->GetHandle();
    controls->m_timelineCursor = marker.GetHandle();
    for (float at : {0.5f, 0.25f, 1.0f, 1.5f}) {
        SCOPED_TRACE(at);
        Send(EntityMessage::TRANSPORTCONTROL_SetCursorPos, at);
        const auto corners = rect->WorldCorners();
        EXPECT_NEAR((corners[0].x + corners[2].x) / 2, -100 + 200 * std::min(at, 1.0f), 1e-3);
        EXPECT_NEAR(corners[2].x - corners[0].x, 4, 1e-3);  // its width kept
    }
}

TEST_F(TransportControlTest, DataOfTheWrongKindIsLoggedAndDropped) {
    std::vector<std::string> log = LogLinesOf([&] { Send(EntityMessage::TRANSPORTCONTROL_WriteTitle, 3.0f); });
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(title->text, "");
}

}  // namespace
}  // namespace Quenby::Testing
