// The phone flavour in a window (under xvfb-run) against quenby-server with the demo content: the
// same script reaches the same states as headless, and the window's picture shows the list with
// its thumbnails.

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "platform/render/ImageDecoder.h"
#include "platform/render/Texture2D.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

class WindowPhoneRun : public PlayerFixture {
protected:
    // One run of the phone flavour with `script`, in a data folder of its own.
    PlayerRun RunIn(bool window, const std::string& name, const std::string& script, const char* modality = "NoVR") {
        std::filesystem::path file = Dir() / (name + ".script");
        std::ofstream(file) << script;
        std::vector<std::string> args = {"--data-dir",       (Dir() / name).string(),
                                         "--screenshot-dir", (Dir() / name / "shots").string(),
                                         "--modality",       modality,
                                         "--quit-after",     "20",
                                         "--script",         file.string()};
        std::vector<std::string> online = Online();
        args.insert(args.end(), online.begin(), online.end());
        std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + (Dir() / "run").string(), "SDL_AUDIODRIVER=dummy"};
        ProcessResult r;
        if (window) {
            args.insert(args.begin(), {"-a", "-s", "-screen 0 1280x1024x24", std::string(QUENBY_BINARY_DIR) + "/quenby",
                                       "--log", "-"});
            r = RunProcess("/usr/bin/xvfb-run", args, EnvironmentWith(environment));
        } else {
            args.insert(args.begin(), "--headless");
            r = RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", args, EnvironmentWith(environment));
        }
        return {r.exitCode, r.out, r.err};
    }
    std::shared_ptr<Platform::Texture2D> Shot(const std::string& name, const std::string& picture) const {
        std::ifstream in(Dir() / name / "shots" / (picture + ".png"), std::ios::binary);
        if (!in) return nullptr;
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return Platform::ImageDecoder::Decode(bytes).texture;
    }
};

// How many pixels of the picture are vivid (the demo films' scenes are; the interface's dark
// surfaces and its one blue accent are not counted).
int Vivid(const Platform::Texture2D& picture) {
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            Platform::Color32 p = picture.GetPixel(x, y);
            const bool accent = std::abs(p.r - 41) < 40 && std::abs(p.g - 102) < 40 && std::abs(p.b - 224) < 40;
            n += !accent && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 120;
        }
    return n;
}

TEST_F(WindowPhoneRun, TheWindowReachesTheStatesOfTheHeadlessRunAndShowsTheListWithItsThumbnails) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    StartServer();
    const std::string script =
        "at 0 wait shown \"Content 1 - Night Train\"\n"
        "at 3 screenshot list\n"
        "at 3.2 tap \"btnTag#live\"\n"
        "at 3.6 tap \"Content 1 - Night Train\"\n"
        "at 4.2 screenshot details\n"
        "at 4.4 tap \"btnBack\"\n"
        "at 5 quit\n";
    PlayerRun headless = RunIn(false, "headless", script);
    PlayerRun window = RunIn(true, "window", script);
    ASSERT_EQ(headless.exitCode, 0) << headless.errors;
    ASSERT_EQ(window.exitCode, 0) << window.errors;
    for (const char* type : {"GameManagerNoVR", "CatalogManagerNoVR"}) {
        auto states = headless.States(type);
        EXPECT_FALSE(states.empty()) << type << "\n" << headless.log;
        EXPECT_EQ(window.States(type), states) << type;
    }
    EXPECT_THAT(window.errors, ::testing::HasSubstr("window: "));

    for (const char* run : {"headless", "window"}) {
        auto list = Shot(run, "list");
        ASSERT_TRUE(list) << run;
        // The thumbnails' scenes: vivid colours over a share of the screen.
        EXPECT_GT(Vivid(*list), list->Width() * list->Height() / 100) << run;
        EXPECT_TRUE(Shot(run, "details")) << run;
    }
}

TEST_F(WindowPhoneRun, AFilmPlaysOnTheSphereOfALandscapeWindow) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    StartServer();
    PlayerRun run = RunIn(true, "film",
                          "at 1.9 wait shown \"Content 2 - Alpine Ridge\"\n"
                          "at 2 tap \"Content 2 - Alpine Ridge\"\n"
                          "at 2.4 wait shown \"btnPlay\"\n"
                          "at 2.5 tap \"btnPlay\"\n"
                          "at 2.6 wait film\n"
                          "at 5.6 screenshot film\n"
                          "at 6 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    auto film = Shot("film", "film");
    ASSERT_TRUE(film) << run.log;
    EXPECT_GT(film->Width(), film->Height()) << "watching turns the window to landscape";
    // Straight ahead is the demo film's horizon: the sky on one side of it (bluer), the ground on
    // the other (greener), compared as the mean colours of a band at each edge.
    auto mean = [&](int y0, int y1) {
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = 0; x < film->Width(); x += 4) {
                const Platform::Color32 c = film->GetPixel(x, y);
                r += c.r, g += c.g, b += c.b, ++n;
            }
        return std::array<long, 3>{r / n, g / n, b / n};
    };
    const auto one = mean(film->Height() * 3 / 4, film->Height()), other = mean(0, film->Height() / 4);
    const auto& sky = one[2] - one[1] > other[2] - other[1] ? one : other;
    const auto& ground = &sky == &one ? other : one;
    EXPECT_GT(sky[2] - sky[1], ground[2] - ground[1] + 20)
        << sky[0] << "," << sky[1] << "," << sky[2] << " / " << ground[0] << "," << ground[1] << "," << ground[2];
}

// Headless too, a paused 360° film on the phone turns with a finger's drag, zooms with a pinch and
// follows the gyroscope: each gesture changes the picture.
TEST_F(WindowPhoneRun, APaused360FilmTurnsWithADragAPinchAndTheGyroscope) {
    StartServer();
    const std::pair<const char*, const char*> gestures[] = {
        {"drag", "at 6.3 drag 300 0 0.4\n"},
        {"pinch", "at 6.3 pinch 200 600 0.4\n"},
        {"gyroscope", "at 6.3 gyro 0.683 0.183 -0.183 0.683\n"},  // turned 30 degrees about the vertical
    };
    for (const auto& [name, gesture] : gestures) {
        SCOPED_TRACE(name);
        PlayerRun run = RunIn(false, name,
                              "at 1.9 wait shown \"Content 2 - Alpine Ridge\"\n"
                              "at 2 tap \"Content 2 - Alpine Ridge\"\n"
                              "at 2.4 wait shown \"btnPlay\"\n"
                              "at 2.5 tap \"btnPlay\"\n"
                              "at 2.6 wait film\n"
                              "at 5.5 touch 960 700 began\n"  // a tap shows the controls
                              "at 5.6 touch 960 700 ended\n"
                              "at 5.8 tap \"btnTransportPause\"\n"
                              "at 6.1 screenshot before\n" +
                                  std::string(gesture) + "at 7.5 screenshot after\nat 7.7 quit\n");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        auto before = Shot(name, "before"), after = Shot(name, "after");
        ASSERT_TRUE(before && after) << run.log;
        // The middle band of the picture: the film alone, away from the controls and the buttons.
        long difference = 0, samples = 0;
        for (int y = before->Height() * 35 / 100; y < before->Height() * 65 / 100; y += 8)
            for (int x = 0; x < before->Width(); x += 8, ++samples) {
                Platform::Color32 a = before->GetPixel(x, y), b = after->GetPixel(x, y);
                difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        EXPECT_GT(difference / samples, 30) << run.log;
    }
}

TEST_F(WindowPhoneRun, TheViewerShowsTwoMatchingDistortedEyesSideBySide) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    StartServer();
    PlayerRun run = RunIn(true, "viewer", "at 6 screenshot eyes\nat 6.2 quit\n", "Cardboard");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    auto eyes = Shot("viewer", "eyes");
    ASSERT_TRUE(eyes) << run.log;
    const int w = eyes->Width(), h = eyes->Height(), half = w / 2;
    EXPECT_GT(w, h) << "a headset's screen is landscape";
    // The lens pass leaves each eye's corners black and draws the scene in its middle.
    const Platform::Color32 black{0, 0, 0, 255};
    for (int eye = 0; eye < 2; ++eye) {
        for (auto [x, y] : {std::pair{2, 2}, {half - 3, 2}, {2, h - 3}, {half - 3, h - 3}})
            EXPECT_EQ(eyes->GetPixel(eye * half + x, y), black) << "eye " << eye << " corner " << x << "," << y;
        EXPECT_NE(eyes->GetPixel(eye * half + half / 2, h / 2), black) << "eye " << eye;
    }
    // The two eyes show the same picture but for the 64 mm between them.
    long difference = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < half; x += 2) {
            Platform::Color32 l = eyes->GetPixel(x, y), r = eyes->GetPixel(x + half, y);
            difference += std::abs(l.r - r.r) + std::abs(l.g - r.g) + std::abs(l.b - r.b);
        }
    const long samples = static_cast<long>(h / 2) * (half / 2);
    EXPECT_LT(difference / samples, 3 * 255 / 10) << "the eyes differ by more than 10% on average";
}

}  // namespace
}  // namespace Quenby::Testing
