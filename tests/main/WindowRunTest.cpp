// `quenby` drawing real pictures: off screen in headless runs (no display at all) and in a window
// under a virtual X server (xvfb-run). Checks are on the structure of the pictures: where the
// text and the panels are, their colours, the window's shape.

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/ImageDecoder.h"
#include "platform/render/Texture2D.h"
#include "support/PlayerRun.h"
#include "support/Process.h"

namespace Quenby {
namespace {

using Platform::Color32;
using Platform::Texture2D;
using Testing::RunProcess;

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/quenby";

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir =
            std::filesystem::temp_directory_path() / ("quenby-window-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Script(const std::string& text) {
        auto file = m_dir / "script.txt";
        std::ofstream(file) << text;
        return file.string();
    }
    // A run of the player: headless, or in a window on a virtual display.
    Testing::ProcessResult Run(bool window, std::vector<std::string> args, std::vector<std::string> environment = {}) {
        std::vector<std::string> all = {"--data-dir",          (m_dir / "data").string(), "--server",
                                        "https://127.0.0.1:1", "--screenshot-dir",        (m_dir / "shots").string()};
        all.insert(all.end(), args.begin(), args.end());
        if (!window) {
            all.insert(all.begin(), "--headless");
            return RunProcess(kQuenby, all, Testing::EnvironmentWith(environment));
        }
        // The window's log on standard output, as a headless run has it.
        all.insert(all.begin(), {"-a", "-s", "-screen 0 1280x1024x24", kQuenby, "--log", "-"});
        // No sound card on test machines: SDL's silent driver still runs the mixer.
        return RunProcess("/usr/bin/xvfb-run", all, Testing::EnvironmentWith({"SDL_AUDIODRIVER=dummy"}));
    }
    std::shared_ptr<Texture2D> Shot(const std::string& name) {
        std::ifstream in(m_dir / "shots" / (name + ".png"), std::ios::binary);
        if (!in) return nullptr;
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return Platform::ImageDecoder::Decode(bytes).texture;
    }
    static bool HaveDisplayServer() { return std::filesystem::exists("/usr/bin/xvfb-run"); }

private:
    std::filesystem::path m_dir;
};

// The share of pixels of a horizontal band (fractions of the height) that are bright, as text is.
double BrightShare(const Texture2D& picture, float bottom, float top) {
    long bright = 0, all = 0;
    for (int y = static_cast<int>(bottom * picture.Height()); y < static_cast<int>(top * picture.Height()); ++y)
        for (int x = 0; x < picture.Width(); ++x, ++all) bright += picture.GetPixel(x, y).r > 200;
    return all ? static_cast<double>(bright) / all : 0;
}

void ExpectStartScene(const Texture2D& picture) {
    // The welcome line in the middle, nothing above or below it.
    EXPECT_GT(BrightShare(picture, 0.46f, 0.54f), 0.01);
    EXPECT_EQ(BrightShare(picture, 0.0f, 0.4f), 0);
    EXPECT_EQ(BrightShare(picture, 0.6f, 1.0f), 0);
    // Elsewhere the plain dark background.
    Color32 background = picture.GetPixel(5, 5);
    EXPECT_LT(background.r, 60);
    EXPECT_EQ(picture.GetPixel(picture.Width() / 2, picture.Height() / 4), background);
}

TEST_F(WindowRunTest, HeadlessScreenshotsOfEachSceneAreDrawnWithoutADisplay) {
    auto script = Script("at 1.0 screenshot scene\nat 1.1 quit\n");
    auto start = Run(false, {"--script", script});
    ASSERT_EQ(start.exitCode, 0) << start.err;
    auto picture = Shot("scene");
    ASSERT_TRUE(picture) << start.out;
    EXPECT_EQ(picture->Width(), 1080);
    EXPECT_EQ(picture->Height(), 1920);
    ExpectStartScene(*picture);

    // The phone flavour without a server: its panel over the whole screen, the viewer button top right.
    auto phone = Run(false, {"--script", script, "--modality", "NoVR"});
    ASSERT_EQ(phone.exitCode, 0) << phone.err;
    picture = Shot("scene");
    ASSERT_TRUE(picture);
    Color32 background = picture->GetPixel(40, 40);
    EXPECT_LT(background.r, 60);
    EXPECT_GT(background.b, background.r);
    Color32 button = picture->GetPixel(picture->Width() - 60, picture->Height() - 60);
    EXPECT_GT(button.b, 100);
    EXPECT_GT(BrightShare(*picture, 0.45f, 0.65f), 0.005) << "the no-connection text";

    for (const char* flavour : {"Oculus", "Cardboard"}) {
        auto headset = Run(false, {"--script", script, "--modality", flavour});
        ASSERT_EQ(headset.exitCode, 0) << headset.err;
        EXPECT_THAT(headset.out, testing::HasSubstr("screenshot: ")) << flavour;
        EXPECT_TRUE(Shot("scene")) << flavour;
    }
}

TEST_F(WindowRunTest, HeadlessRunsDrawOnlyForScreenshotsAndGoOnWhenOpenGlIsMissing) {
    // EGL without any driver: a run that takes no picture never notices.
    const std::vector<std::string> noDriver = {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"};
    auto plain = Run(false, {"--quit-after", "0.5"}, noDriver);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_THAT(plain.out + plain.err, testing::Not(testing::HasSubstr("EGL")));
    // One that does logs why each picture is missing, and goes on to the end of its script.
    auto shooting = Run(false, {"--script", Script("at 0.2 screenshot a\nat 0.3 quit\n")}, noDriver);
    EXPECT_EQ(shooting.exitCode, 0) << shooting.err;
    EXPECT_THAT(shooting.out, testing::HasSubstr("script line 1: screenshot did nothing: off-screen rendering: EGL"));
    EXPECT_THAT(shooting.err, testing::HasSubstr("0.3 s simulated, exit by application"));
    EXPECT_FALSE(Shot("a"));
}

TEST_F(WindowRunTest, TheWindowShowsThePortraitStartSceneAndItsScreenshot) {
    if (!HaveDisplayServer()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    auto r = Run(true, {"--script", Script("at 0.5 screenshot start\nat 0.6 quit\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, testing::HasSubstr("window: "));
    EXPECT_THAT(r.err, testing::HasSubstr("exit by application"));
    auto picture = Shot("start");
    ASSERT_TRUE(picture) << r.out << r.err;
    // Portrait in the phone profile's aspect, fitted to the 1280 x 1024 display.
    EXPECT_GT(picture->Height(), picture->Width());
    EXPECT_NEAR(static_cast<double>(picture->Width()) / picture->Height(), 1080.0 / 1920.0, 0.01);
    EXPECT_LE(picture->Height(), 1024);
    ExpectStartScene(*picture);
}

TEST_F(WindowRunTest, AScriptedRunInAWindowReachesTheStatesOfTheSameRunHeadless) {
    if (!HaveDisplayServer()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    auto script = Script("at 2.5 key back\nat 3.0 quit\n");
    Testing::PlayerRun headless, window;
    auto h = Run(false, {"--script", script, "--modality", "NoVR"});
    auto w = Run(true, {"--script", script, "--modality", "NoVR"});
    headless.exitCode = h.exitCode;
    headless.log = h.out;
    window.exitCode = w.exitCode;
    window.log = w.out;
    ASSERT_EQ(h.exitCode, 0) << h.err;
    ASSERT_EQ(w.exitCode, 0) << w.err;
    auto states = headless.States("GameManagerNoVR");
    EXPECT_FALSE(states.empty()) << h.out;
    EXPECT_EQ(window.States("GameManagerNoVR"), states);
}

}  // namespace
}  // namespace Quenby
