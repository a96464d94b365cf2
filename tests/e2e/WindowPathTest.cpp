// A person's paths through the window, under Xvfb against quenby-server with the demo content,
// driven only by real X input (xdotool: pointer moves, clicks, keys) at the places a person sees
// the controls, and checked on the X display's picture (ImageMagick's import) and in the log.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "platform/render/ImageDecoder.h"
#include "platform/render/Texture2D.h"
#include "support/BackgroundProcess.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

constexpr auto kWait = std::chrono::seconds(60);

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

class WindowPath : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import"})
            if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
        m_x.emplace("/usr/bin/Xvfb",
                    std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        auto display = m_x->WaitForLine(std::regex(R"(^(\d+)$)"), kWait);
        ASSERT_TRUE(display) << m_x->Output();
        m_display = ":" + (*display)[1];
        StartServer();
    }
    void TearDown() override {
        m_player.reset();
        m_x.reset();
        PlayerFixture::TearDown();
    }

    void StartPlayer(const std::vector<std::string>& options) {
        std::vector<std::string> args = {"DISPLAY=" + m_display,
                                         "XDG_RUNTIME_DIR=" + (Dir() / "run").string(),
                                         "SDL_AUDIODRIVER=dummy",
                                         std::string(QUENBY_BINARY_DIR) + "/quenby",
                                         "--data-dir",
                                         (Dir() / "player").string(),
                                         "--log",  // the window's log on standard output, where it is read
                                         "-"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> online = Online();
        args.insert(args.end(), online.begin(), online.end());
        m_player.emplace("/usr/bin/env", args);
    }
    // Waits for a log line of the player that `pattern` matches (also an earlier one).
    std::optional<std::vector<std::string>> WaitFor(const std::string& pattern) {
        return m_player->WaitForLine(std::regex(pattern), kWait);
    }
    // How much the player has logged so far.
    std::size_t Mark() const { return m_player->Output().size(); }
    // Waits for `text` logged after `mark`.
    bool WaitForAfter(std::size_t mark, const std::string& text) {
        return m_player->WaitForOutput(
            [&](const std::string& out) { return out.find(text, mark) != std::string::npos; }, kWait);
    }
    std::string X(const std::vector<std::string>& args) {
        ProcessResult r = RunProcess("/usr/bin/xdotool", args, {"DISPLAY=" + m_display});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    // The player's window on the display.
    Box Window() {
        std::string out = X({"search", "--sync", "--name", "^Quenby$", "getwindowgeometry", "--shell"});
        auto value = [&](const char* name) {
            std::smatch m;
            std::regex_search(out, m, std::regex(std::string(name) + "=(-?\\d+)"));
            return m.empty() ? 0 : std::stoi(m[1]);
        };
        return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    }
    // Clicks where a person sees a control: `fx` across the window, `fy` down from its top.
    void ClickAt(float fx, float fy) {
        Box w = Window();
        X({"mousemove", std::to_string(w.x + static_cast<int>(fx * w.width)),
           std::to_string(w.y + static_cast<int>(fy * w.height)), "click", "1"});
    }
    // A drag with `button` held from (fx, fy) by dx, dy pixels, in small steps as a hand moves.
    void DragFrom(float fx, float fy, int dx, int dy, int button = 1) {
        Box w = Window();
        const int x = w.x + static_cast<int>(fx * w.width), y = w.y + static_cast<int>(fy * w.height);
        X({"mousemove", std::to_string(x), std::to_string(y), "mousedown", std::to_string(button)});
        for (int step = 1; step <= 10; ++step)
            X({"mousemove", std::to_string(x + dx * step / 10), std::to_string(y + dy * step / 10), "sleep", "0.03"});
        X({"mouseup", std::to_string(button)});
    }
    // Waits until the window has turned to landscape (it follows the screen's orientation).
    bool WaitForLandscape() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            Box w = Window();
            if (w.width > w.height) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // polls the X server's answer
        }
        return false;
    }
    // The window's picture as the X display shows it.
    std::shared_ptr<Platform::Texture2D> Screenshot(const std::string& name) {
        Box w = Window();
        const std::filesystem::path file = Dir() / (name + ".png");
        ProcessResult r = RunProcess("/usr/bin/import",
                                     {"-window", "root", "-crop",
                                      std::to_string(w.width) + "x" + std::to_string(w.height) + "+" +
                                          std::to_string(w.x) + "+" + std::to_string(w.y),
                                      "+repage", file.string()},
                                     {"DISPLAY=" + m_display});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return Platform::ImageDecoder::Decode(bytes).texture;
    }

    // The window's picture, looked at again until `seen` holds for it (at most 50 times), as a
    // person waits for the window to draw what they did; the last picture either way.
    std::shared_ptr<Platform::Texture2D> LookUntil(const std::string& name,
                                                   const std::function<bool(const Platform::Texture2D&)>& seen) {
        std::shared_ptr<Platform::Texture2D> picture;
        for (int attempt = 0; attempt < 50; ++attempt) {
            picture = Screenshot(name);
            if (!picture || seen(*picture)) break;
        }
        return picture;
    }

    std::optional<BackgroundProcess> m_player;

private:
    std::optional<BackgroundProcess> m_x;
    std::string m_display;
};

// The box of the pixels that are not near black.
Box Lit(const Platform::Texture2D& picture) {
    int left = picture.Width(), right = -1, bottom = picture.Height(), top = -1;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            Platform::Color32 p = picture.GetPixel(x, y);
            if (p.r + p.g + p.b < 90) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    return {left, bottom, right - left + 1, top - bottom + 1};
}

// The mean difference per channel between two pictures of the same size, sampled.
long Difference(const Platform::Texture2D& a, const Platform::Texture2D& b) {
    long sum = 0, samples = 0;
    for (int y = 0; y < a.Height() && y < b.Height(); y += 8)
        for (int x = 0; x < a.Width() && x < b.Width(); x += 8, ++samples) {
            Platform::Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return samples ? sum / samples : 0;
}

// A colour bar of the demo films (also dimmed with the room's lights): one channel well above
// another, where the room's greys are even.
bool Saturated(Platform::Color32 p) {
    const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
    return high - low > 60;
}

// Pixels of the thumbnails' colour bars in the list, under the bars at the top (a sample).
int ListColours(const Platform::Texture2D& picture) {
    int n = 0;
    for (int y = 0; y < picture.Height() * 3 / 4; y += 4)
        for (int x = 0; x < picture.Width(); x += 4) n += Saturated(picture.GetPixel(x, y)) ? 1 : 0;
    return n;
}

// The phone list: a search with no match, cleared; a film's details; play, and the flat film keeps
// its shape; Escape stops the film and leads back to the list.
TEST_F(WindowPath, ThePhoneListSearchDetailsPlayAndBack) {
    StartPlayer({"--modality", "NoVR"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_Inactive => CATALOGMANAGER_Navigation$")) << m_player->Output();
    ClickAt(0.715f, 0.035f);  // Search, in the top bar
    ASSERT_TRUE(WaitFor("^Click btnSearch$"));
    ClickAt(0.45f, 0.035f);  // the field beside it, in the bar
    X({"type", "--delay", "50", "zebra"});
    ASSERT_TRUE(WaitFor("SHOWCONTENTS: zebra$"));
    // The log says the list is filtered before the window has drawn it.
    auto none = LookUntil("no-match", [](const Platform::Texture2D& p) { return ListColours(p) < 20; });
    ASSERT_TRUE(none);
    EXPECT_LT(ListColours(*none), 20) << "no film matches: no thumbnails";
    std::size_t mark = Mark();
    for (int i = 0; i < 5; ++i) X({"key", "BackSpace"});
    ASSERT_TRUE(WaitForAfter(mark, "SHOWCONTENTS: \n"));
    X({"key", "Return"});
    auto all = LookUntil("cleared", [](const Platform::Texture2D& p) { return ListColours(p) >= 200; });
    ASSERT_TRUE(all);
    EXPECT_GE(ListColours(*all), 200) << "the cleared search shows the films again";

    ClickAt(0.5f, 0.2f);  // the first film of the whole list
    ASSERT_TRUE(WaitFor("^Click Content 1 - Night Train$")) << m_player->Output();
    ClickAt(0.5f, 0.79f);  // Play, under the details
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_ContentDetails => CATALOGMANAGER_WatchingContent$"));
    ASSERT_TRUE(WaitFor("Callback_OnVideoFirstFrameReady"));
    ASSERT_TRUE(WaitForLandscape()) << "watching turns the window to landscape";

    // A flat film keeps its 16:9 shape on the landscape window (looked at until the window has
    // drawn it, as a person waits for the picture).
    std::shared_ptr<Platform::Texture2D> film;
    Box picture;
    for (int attempt = 0; attempt < 20; ++attempt) {
        film = Screenshot("flat-film");
        ASSERT_TRUE(film);
        picture = Lit(*film);
        if (picture.width > picture.height) break;
    }
    EXPECT_GT(film->Width(), film->Height()) << "watching turns the window to landscape";
    EXPECT_NEAR(static_cast<float>(picture.width) / static_cast<float>(picture.height), 16.0f / 9.0f, 0.15f)
        << picture.width << " x " << picture.height;

    mark = Mark();
    ClickAt(0.5f, 0.5f);  // a tap shows the controls
    ASSERT_TRUE(WaitForAfter(mark, "SWITCH Controlli trasporto")) << m_player->Output();
    ClickAt(0.644f, 0.915f);  // the middle of the timeline
    auto click = WaitFor(R"(^CLICK: \((-?[\d.]+), .*\) \((-?[\d.]+), .*\) \((-?[\d.]+), .*\) )");
    ASSERT_TRUE(click) << m_player->Output();
    const float at = std::stof((*click)[1]), start = std::stof((*click)[2]), end = std::stof((*click)[3]);
    EXPECT_NEAR((at - start) / (end - start), 0.5f, 0.05f);

    X({"key", "Escape"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_WatchingContent => CATALOGMANAGER_ContentDetails$")) << m_player->Output();
    X({"key", "Escape"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_ContentDetails => CATALOGMANAGER_Navigation$")) << m_player->Output();
}

// A paused 360° film turns when a person drags it.
TEST_F(WindowPath, DraggingAPaused360FilmTurnsThePicture) {
    StartPlayer({"--modality", "NoVR"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_Inactive => CATALOGMANAGER_Navigation$")) << m_player->Output();
    ClickAt(0.5f, 0.2f + 288.0f / 1920);  // the second highlight, one item lower
    ASSERT_TRUE(WaitFor("^Click Content 2 - Alpine Ridge$")) << m_player->Output();
    ClickAt(0.5f, 0.79f);
    ASSERT_TRUE(WaitFor("Callback_OnVideoFirstFrameReady"));
    ASSERT_TRUE(WaitForLandscape());
    std::size_t mark = Mark();
    ClickAt(0.5f, 0.5f);
    ASSERT_TRUE(WaitForAfter(mark, "SWITCH Controlli trasporto")) << m_player->Output();
    mark = Mark();
    ClickAt(0.156f, 0.915f);  // Pause, at the left end of the controls
    ASSERT_TRUE(WaitForAfter(mark, "btnTransportPause")) << m_player->Output();
    auto before = Screenshot("paused");
    ASSERT_TRUE(before);
    DragFrom(0.3f, 0.4f, 300, 0);
    // The view follows the finger at once; the window shows it within a few frames.
    long difference = 0;
    for (int attempt = 0; attempt < 20 && difference < 40; ++attempt) {
        auto after = Screenshot("turned");
        ASSERT_TRUE(after);
        difference = Difference(*before, *after);
    }
    EXPECT_GE(difference, 40) << "the picture did not turn";
}

// Chosen at the start scene, the viewer shows the room in both eyes; a film under the gaze when the
// room appears does not start by itself; turning the head onto another (right-drag) and holding the
// gaze plays it.
TEST_F(WindowPath, TheViewerChosenAtTheStartPlaysTheFilmLookedAt) {
    StartPlayer({});
    ASSERT_TRUE(WaitFor("^Could not resolve all Firebase dependencies")) << m_player->Output();
    ClickAt(0.5f, 0.5f);  // a tap ends the welcome
    // "Viewer", once the welcome has faded: a person taps again until the choice answers.
    bool chosen = false;
    for (int attempt = 0; attempt < 20 && !chosen; ++attempt) {
        ClickAt(0.5f, 0.61f);
        chosen = m_player->WaitForLine(std::regex("^Cardboard$"), std::chrono::milliseconds(300)).has_value();
    }
    ASSERT_TRUE(chosen) << m_player->Output();
    ASSERT_TRUE(WaitFor("GAMEMANAGER_LoadingData => GAMEMANAGER_CatalogNavigation$")) << m_player->Output();
    ASSERT_TRUE(WaitForLandscape());
    auto room = Screenshot("room");
    ASSERT_TRUE(room);
    // Both eyes: each half's corner is black outside its lens, its middle is not.
    for (int eye = 0; eye < 2; ++eye) {
        const int x0 = eye * room->Width() / 2;
        EXPECT_EQ(room->GetPixel(x0 + 3, 3), (Platform::Color32{0, 0, 0, 255})) << "eye " << eye;
        Platform::Color32 middle = room->GetPixel(x0 + room->Width() / 4, room->Height() / 2);
        EXPECT_GT(middle.r + middle.g + middle.b, 60) << "eye " << eye;
    }
    ASSERT_TRUE(WaitFor("^Enter Highlights 2 - Alpine Ridge$")) << m_player->Output();
    const std::size_t mark = Mark();
    // A fifth of the window to the left: a fifth of what an eye sees, onto the card beside.
    DragFrom(0.5f, 0.5f, -Window().width / 5, 0, 3);
    ASSERT_TRUE(WaitForAfter(mark, "Click Highlights 1 - Night Train")) << m_player->Output();
    EXPECT_EQ(m_player->Output().find("Click Highlights 2 - Alpine Ridge"), std::string::npos)
        << "the film under the gaze started by itself";
    ASSERT_TRUE(WaitFor("Callback_OnVideoFirstFrameReady")) << m_player->Output();
}

// The hand controller's room in a window without a game controller: the mouse points and clicks
// (stream instead of copying, a film, the middle of its timeline), and Escape held stops the film.
TEST_F(WindowPath, TheHandControllerRoomIsDrivenByTheMouse) {
    StartPlayer({"--modality", "Oculus"});
    ASSERT_TRUE(WaitFor("GAMEMANAGER_LoadingData => GAMEMANAGER_AskingContentsDownload$")) << m_player->Output();
    ASSERT_TRUE(WaitForLandscape());
    ClickAt(0.595f, 0.546f);  // "Stream", on the question in front
    ASSERT_TRUE(WaitFor("^Click btnContentsStreaming$")) << m_player->Output();
    ASSERT_TRUE(WaitFor("GAMEMANAGER_AskingContentsDownload => GAMEMANAGER_CatalogNavigation$"));
    auto room = Screenshot("controller-room");
    ASSERT_TRUE(room);
    // The room's thumbnails are as vivid as a film's picture, so the log tells that no film plays yet.
    EXPECT_EQ(m_player->Output().find("Callback_OnVideoFirstFrameReady"), std::string::npos) << "the room, no film";
    ClickAt(0.36f, 0.55f);  // the first film of the highlights
    ASSERT_TRUE(WaitFor("^Click Highlights 1 - Night Train$")) << m_player->Output();
    ASSERT_TRUE(WaitFor("Callback_OnVideoFirstFrameReady")) << m_player->Output();
    std::shared_ptr<Platform::Texture2D> film;
    for (int attempt = 0; attempt < 20; ++attempt) {
        film = Screenshot("controller-film");
        ASSERT_TRUE(film);
        if (Saturated(film->GetPixel(film->Width() / 2, film->Height() / 2))) break;
    }
    EXPECT_TRUE(Saturated(film->GetPixel(film->Width() / 2, film->Height() / 2))) << "the film's colour bars ahead";
    // The pointer's move shows the controls below the film; a click in the middle of the timeline
    // seeks to the middle (the ray crosses the controls 2 m ahead).
    ClickAt(0.565f, 0.637f);
    auto seek = WaitFor(R"(^CLICK: \((-?[\d.]+), .*\) \((-?[\d.]+), .*\) \((-?[\d.]+), .*\) )");
    ASSERT_TRUE(seek) << m_player->Output();
    const float at = std::stof((*seek)[1]), start = std::stof((*seek)[2]), end = std::stof((*seek)[3]);
    EXPECT_NEAR((at - start) / (end - start), 0.5f, 0.05f);
    const std::size_t mark = Mark();
    X({"keydown", "Escape"});
    const bool ended = WaitForAfter(mark, "Callback_OnEnd");
    X({"keyup", "Escape"});
    EXPECT_TRUE(ended) << m_player->Output();
}

}  // namespace
}  // namespace Quenby::Testing
