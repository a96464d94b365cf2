// The start scene in process: the wait for the push service's token, the welcome and its fade,
// the choice made by hand or from "LastModality", the viewer choice on devices that cannot hold
// a viewer, and push messages in the log.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "app/GameManager.h"
#include "app/ModalityManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "support/FakePushService.h"
#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using States = ModalityManagerStates;

constexpr const char* kTimeoutLine = "Timeout ricezione token firebase -> non sarà possibile ricevere notifiche push";

class ModalitySelector : public PlayerSceneFixture {
protected:
    void SetUp() override {
        PlayerSceneFixture::SetUp();
        m_log = engine.GetFolders().temporaryCache.parent_path() / "test.log";
        Platform::Log::OpenFile(m_log.string());
        auto service = std::make_unique<FakePushService>();
        push = service.get();
        engine.SetPushService(std::move(service));
        SceneCatalog::RegisterAll(engine, SceneLaunch{});
    }
    void TearDown() override {
        Platform::Log::CloseFile();
        PlayerSceneFixture::TearDown();
    }

    void OpenStartScene() {
        engine.LoadScene("ModalitySelector");
        engine.Start();
        manager = Object("ModalityManager").GetComponent<ModalityManager>();
        RunFrames(2);
    }
    // Runs frames until the manager is in `state`; the simulated time it took.
    float RunUntil(States state) {
        const float from = engine.Time();
        EXPECT_TRUE(PumpUntil([&] { return manager->m_state == state; }));
        return engine.Time() - from;
    }
    std::string Log() {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakePushService* push = nullptr;
    ModalityManager* manager = nullptr;

private:
    std::filesystem::path m_log;
};

TEST_F(ModalitySelector, TheTokenEndsTheWaitAndStaysOutOfTheLog) {
    push->token = "quenby/devices/secret-token";
    OpenStartScene();
    EXPECT_EQ(manager->m_state, States::Welcome);
    EXPECT_EQ(manager->m_firebaseToken, "quenby/devices/secret-token");
    EXPECT_TRUE(Visible(Object("PanelWelcome")));
    EXPECT_FALSE(Object("CanvasInfo").ActiveSelf());
    EXPECT_THAT(Log(), HasSubstr("Received Registration Token\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("secret-token")));
    EXPECT_THAT(Log(), Not(HasSubstr(kTimeoutLine)));
}

TEST_F(ModalitySelector, WithoutATokenTheWaitEndsAfterFiveSeconds) {
    push->token.clear();
    OpenStartScene();
    EXPECT_TRUE(Object("CanvasInfo").ActiveSelf());
    EXPECT_FALSE(Object("CanvasMain").ActiveSelf());
    float waited = RunUntil(States::Welcome);
    EXPECT_NEAR(engine.Time(), 5.0f, 2.5f / 60);
    EXPECT_GT(waited, 4.9f);
    EXPECT_THAT(Log(), HasSubstr(std::string(kTimeoutLine) + "\n"));
}

TEST_F(ModalitySelector, AnUnavailableServiceIsLoggedAndTheWelcomeFollowsAtOnce) {
    push->status = Platform::PushDependencyStatus::UnavailableMissing;
    OpenStartScene();
    EXPECT_EQ(manager->m_state, States::Welcome);
    EXPECT_EQ(push->subscriptions, 0);
    EXPECT_THAT(Log(), HasSubstr("Could not resolve all Firebase dependencies: UnavailableMissing\n"));
}

TEST_F(ModalitySelector, WithoutALastFlavourTheWelcomeFadesAndTheChoiceStays) {
    OpenStartScene();
    const float welcomed = engine.Time();
    RunUntil(States::WelcomeFading);
    EXPECT_NEAR(engine.Time() - welcomed, 3.0f, 2.5f / 60);
    auto* group = Object("PanelWelcome").GetComponent<Platform::CanvasGroup>();
    RunFrames(15);  // a quarter of a second
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    RunFrames(30);
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(Object("PanelWelcome").ActiveSelf());
    EXPECT_TRUE(ModalityManager::m_welcomeGiven);
    EXPECT_TRUE(Visible(Object("btnSmartphone")));
    RunFrames(120);
    EXPECT_TRUE(engine.IsSceneLoaded("ModalitySelector"));
}

struct LastFlavour {
    const char* name;
    const char* stored;
    const char* scene;
};
void PrintTo(const LastFlavour& c, std::ostream* out) { *out << c.name; }

const LastFlavour kLastFlavours[] = {
    {"Phone", "NoVR", "MediaPlayer_NoVR"},
    {"Viewer", "Cardboard", "MediaPlayer_VR"},
    {"Headset", "Oculus", "MediaPlayer_VR"},
    {"Unknown", "Telescope", "MediaPlayer_VR"},
};

class ModalitySelectorLast : public ModalitySelector, public ::testing::WithParamInterface<LastFlavour> {};

TEST_P(ModalitySelectorLast, AfterTheWelcomeTheLastFlavourStartsByItself) {
    engine.GetSettings().SetString("LastModality", GetParam().stored);
    OpenStartScene();
    const float welcomed = engine.Time();
    ASSERT_TRUE(PumpUntil([&] { return engine.IsSceneLoaded(GetParam().scene); }));
    EXPECT_NEAR(engine.Time() - welcomed, 3.0f, 3.5f / 60);
    EXPECT_FALSE(engine.IsSceneLoaded("ModalitySelector"));
    EXPECT_EQ(GeneralData::isVR, std::string(GetParam().scene) == "MediaPlayer_VR");
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalitySelectorLast, ::testing::ValuesIn(kLastFlavours), CaseName());

TEST_F(ModalitySelector, BackInTheStartSceneTheChoiceComesAtOnce) {
    engine.GetSettings().SetString("LastModality", "NoVR");
    ModalityManager::m_welcomeGiven = true;
    OpenStartScene();
    EXPECT_EQ(manager->m_state, States::Show);
    EXPECT_FALSE(Object("PanelWelcome").ActiveSelf());
    RunFrames(300);
    EXPECT_TRUE(engine.IsSceneLoaded("ModalitySelector"));
}

TEST_F(ModalitySelector, ATapOnTheWelcomeEndsItAtTheNextFrame) {
    OpenStartScene();
    ASSERT_EQ(manager->m_state, States::Welcome);
    Object("PanelWelcome").GetComponent<Platform::Button>()->OnPointerClick();
    RunFrames(1);
    EXPECT_EQ(manager->m_state, States::WelcomeFading);
}

TEST_F(ModalitySelector, DuringTheWaitOnlyTheInformationScreenShowsAndATapThereIsKept) {
    for (bool welcomeGiven : {false, true}) {
        SCOPED_TRACE(welcomeGiven ? "a later visit" : "the first visit");
        ModalityManager::m_welcomeGiven = welcomeGiven;
        push->token.clear();
        OpenStartScene();
        ASSERT_EQ(manager->m_state, States::WaitingForFirebaseToken);
        EXPECT_TRUE(Visible(Object("CanvasInfo")));
        EXPECT_FALSE(Object("PanelWelcome").ActiveSelf());
        if (welcomeGiven) continue;
        Object("CanvasInfo").GetComponent<Platform::Button>()->OnPointerClick();
        RunUntil(States::Welcome);
        RunFrames(1);
        EXPECT_EQ(manager->m_state, States::WelcomeFading);
    }
}

struct Device {
    const char* name;
    Platform::DeviceKind kind;
    bool gyroscope;
    bool viewer;
};
void PrintTo(const Device& c, std::ostream* out) { *out << c.name; }

const Device kDevices[] = {
    {"Phone", Platform::DeviceKind::Phone, true, true},
    {"PhoneWithoutGyroscope", Platform::DeviceKind::Phone, false, false},
    {"Tablet", Platform::DeviceKind::Tablet, true, false},
};

class ModalitySelectorDevice : public ModalitySelector, public ::testing::WithParamInterface<Device> {};

TEST_P(ModalitySelectorDevice, OffersTheViewerOnlyWhereOneFits) {
    UseDevice(GetParam().kind, GetParam().gyroscope);
    OpenStartScene();
    EXPECT_EQ(Object("btnCardboard").GetComponent<Platform::Button>()->Interactable(), GetParam().viewer);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalitySelectorDevice, ::testing::ValuesIn(kDevices), CaseName());

// The flavour the headset scene was built with.
BuildModality HeadsetFlavour(Platform::Engine& engine) {
    Platform::SceneObject* controller = engine.FindObject("GameManager");
    return controller ? controller->GetComponent<GameManager>()->m_buildModality : BuildModality::NoVR;
}

TEST_F(ModalitySelector, TheViewerChoiceOpensThePhoneInAViewer) {
    OpenStartScene();
    manager->Callback_ButtonCardboard();
    ASSERT_TRUE(PumpUntil([&] { return engine.IsSceneLoaded("MediaPlayer_VR"); }));
    EXPECT_EQ(HeadsetFlavour(engine), BuildModality::Cardboard);
}

TEST_F(ModalitySelector, TheHandControllerFlavourOfTheCommandLineIsOnlyTheFirstScene) {
    SceneLaunch launch;
    launch.modality = BuildModality::Oculus;
    SceneCatalog::RegisterAll(engine, launch);
    engine.LoadScene(SceneCatalog::FirstScene(launch));
    engine.Start();
    RunFrames(2);
    EXPECT_EQ(HeadsetFlavour(engine), BuildModality::Oculus);
    engine.LoadScene("ModalitySelector");
    RunFrames(2);
    manager = Object("ModalityManager").GetComponent<ModalityManager>();
    manager->Callback_ButtonCardboard();
    ASSERT_TRUE(PumpUntil([&] { return engine.IsSceneLoaded("MediaPlayer_VR"); }));
    EXPECT_EQ(HeadsetFlavour(engine), BuildModality::Cardboard);
}

TEST_F(ModalitySelector, PushMessagesAreLoggedWithTheirDataInOrder) {
    OpenStartScene();
    push->Publish({"ops", R"({"x":1})", "quenby://content?id=3", {{"push_parameter", "7"}, {"campaign", "spring"}}});
    push->Publish({"ops", "plain", "", {}});
    RunFrames(1);
    EXPECT_THAT(Log(), HasSubstr("Received a new message from: ops, RAWDATA: {\"x\":1}, LINK: quenby://content?id=3\n"
                                 "push_parameter: 7\ncampaign: spring\n"
                                 "Received a new message from: ops, RAWDATA: plain, LINK: \n"));
}

}  // namespace
}  // namespace Quenby::Testing
