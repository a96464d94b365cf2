// The exit countdown of both controllers when three probes of the server fail: the server's
// address and the cause under it, the no-network label counts 5 … 0 as whole seconds pass; in the frame of "0" the viewer flavour sends
// GENERIC_Quit and is back in the start scene one frame later, the phone flavour ends the
// application at once.

#include <gmock/gmock.h>

#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

// Receives what is sent to the headset controller's type, beside the controller.
class GameManager : public Recorder {};

struct Countdown {
    const char* name;
    BuildModality modality;
    bool backToTheStartScene;  // else the application ends
};
void PrintTo(const Countdown& c, std::ostream* out) { *out << c.name; }

const Countdown kCountdowns[] = {
    {"Viewer", BuildModality::Cardboard, true},
    {"Phone", BuildModality::NoVR, false},
};

class ExitCountdown : public PlayerSceneFixture, public ::testing::WithParamInterface<Countdown> {};

TEST_P(ExitCountdown, CountsFiveToZeroThenLeaves) {
    const Countdown& c = GetParam();
    GeneralData::serverUrl = LoopbackHttpsServer::RefusingUrl();
    GameManager* quits = nullptr;
    Open(c.modality, [&](Platform::Scene& scene) {
        Platform::SceneObject& object = scene.CreateRoot("Quits");
        object.KeepAcrossSceneChanges();  // it is read once the scene is gone
        quits = &object.AddComponent<GameManager>();
    });
    ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CountdownToExit));
    const std::string prefix = GeneralData::GetLocalizedString("msg_no_network");
    ASSERT_NE(prefix, "msg_no_network") << "the localised texts are not loaded";
    // Under it, which server and why.
    EXPECT_THAT(Label("txtFailureCause").text, ::testing::StartsWith(GeneralData::serverUrl + ": cannot connect to"));
    EXPECT_TRUE(Visible(Label("txtFailureCause").Object()));

    auto label = Label("txtNoNetworkCountdown").GetHandle<Platform::Text>();
    std::vector<std::string> shown;
    std::vector<int> framesShown;
    std::uint64_t zeroFrame = 0;
    auto left = [&] {
        return c.backToTheStartScene ? engine.IsSceneLoaded("ModalitySelector") : engine.QuitRequested();
    };
    for (int frame = 0; frame < 400 && !left(); ++frame) {
        RunFrames(1);
        if (!label.Get()) break;
        if (shown.empty() || shown.back() != label.Get()->text) {
            shown.push_back(label.Get()->text);
            framesShown.push_back(0);
            if (shown.back() == prefix + "0 SEC.") zeroFrame = engine.FrameCount();
        }
        ++framesShown.back();
        if (frame == 30) {
            EXPECT_TRUE(Visible(label.Get()->Object()));
        }
    }
    ASSERT_TRUE(left());
    const std::uint64_t leftFrame = engine.FrameCount();

    std::vector<std::string> expected;
    for (int s = 5; s >= 0; --s) expected.push_back(prefix + std::to_string(s) + " SEC.");
    EXPECT_THAT(shown, ::testing::ElementsAreArray(expected));
    ASSERT_EQ(framesShown.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(framesShown[i], 60, 1) << shown[i];
    if (c.backToTheStartScene) {
        EXPECT_EQ(quits->FirstFrame(EntityMessage::GENERIC_Quit), zeroFrame);
        EXPECT_EQ(leftFrame, zeroFrame + 1);
        EXPECT_FALSE(engine.IsSceneLoaded("MediaPlayer_VR"));
        EXPECT_EQ(engine.GetXRDevice().LoadedDeviceName(), "None");
        EXPECT_FALSE(engine.GetXRDevice().Enabled());
    } else {
        EXPECT_EQ(leftFrame, zeroFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitCountdown, ::testing::ValuesIn(kCountdowns), CaseName());

}  // namespace
}  // namespace Quenby::Testing
