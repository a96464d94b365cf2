// The exit countdown of both controllers when three probes of the server fail: the no-network
// label counts 5 … 0 as whole seconds pass; then the viewer flavour is back in the start scene one
// frame after its GENERIC_Quit, and the phone flavour ends the application at once.

#include <gmock/gmock.h>

#include "app/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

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
    Open(c.modality);
    ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CountdownToExit));
    const std::string prefix = GeneralData::GetLocalizedString("msg_no_network");
    ASSERT_NE(prefix, "msg_no_network") << "the localised texts are not loaded";

    auto label = Label("txtNoNetworkCountdown").GetHandle<Platform::Text>();
    std::vector<std::string> shown;
    std::vector<int> framesShown;
    int framesAfterZero = -1;
    auto left = [&] {
        return c.backToTheStartScene ? engine.IsSceneLoaded("ModalitySelector") : engine.QuitRequested();
    };
    for (int frame = 0; frame < 400 && !left(); ++frame) {
        RunFrames(1);
        if (framesAfterZero >= 0) ++framesAfterZero;
        if (!label.Get()) break;
        if (shown.empty() || shown.back() != label.Get()->text) {
            shown.push_back(label.Get()->text);
            framesShown.push_back(0);
            if (shown.back() == prefix + "0 SEC.") framesAfterZero = 0;
        }
        ++framesShown.back();
        if (frame == 30) {
            EXPECT_TRUE(Visible(label.Get()->Object()));
        }
    }

    std::vector<std::string> expected;
    for (int s = 5; s >= 0; --s) expected.push_back(prefix + std::to_string(s) + " SEC.");
    EXPECT_THAT(shown, ::testing::ElementsAreArray(expected));
    ASSERT_EQ(framesShown.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(framesShown[i], 60, 1) << shown[i];
    // The "0" frame is the one that quits: the start scene is there after the next frame.
    EXPECT_TRUE(left());
    EXPECT_EQ(framesAfterZero, c.backToTheStartScene ? 1 : 0);
    if (c.backToTheStartScene) {
        EXPECT_FALSE(engine.IsSceneLoaded("MediaPlayer_VR"));
        EXPECT_EQ(engine.GetXRDevice().LoadedDeviceName(), "None");
        EXPECT_FALSE(engine.GetXRDevice().Enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitCountdown, ::testing::ValuesIn(kCountdowns), CaseName());

}  // namespace
}  // namespace Quenby::Testing
