// A person's paths through the window, under Xvfb against quenby-server with the demo content,
// driven only by real X input (xdotool: pointer moves, clicks, keys) at the places a person sees
// the controls, and checked on the X display's picture (ImageMagick's import) and in the log.

#include <gmock/gmock.h>

#include <fstream>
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
                                         (Dir() / "player").string()};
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

// The phone list: a search with no match, cleared; a film's details; play, and the flat film keeps
// its shape; Escape stops the film and leads back to the list.
TEST_F(WindowPath, ThePhoneListSearchDetailsPlayAndBack) {
    StartPlayer({"--modality", "NoVR"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_Inactive => CATALOGMANAGER_Navigation$")) << m_player->Output();
    ClickAt(0.51f, 0.04f);  // Search, in the top bar
    ASSERT_TRUE(WaitFor("^Click btnSearch$"));
    ClickAt(0.5f, 0.11f);  // the field under it
    X({"type", "--delay", "50", "zebra"});
    ASSERT_TRUE(WaitFor("SHOWCONTENTS: zebra$"));
    std::size_t mark = Mark();
    for (int i = 0; i < 5; ++i) X({"key", "BackSpace"});
    ASSERT_TRUE(WaitForAfter(mark, "SHOWCONTENTS: \n"));
    X({"key", "Return"});

    ClickAt(0.5f, 0.29f);  // the first film of the whole list
    ASSERT_TRUE(WaitFor("^Click Content 1 - Night Train$")) << m_player->Output();
    ClickAt(0.27f, 0.82f);  // Play, under the details
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_ContentDetails => CATALOGMANAGER_WatchingContent$"));
    ASSERT_TRUE(WaitFor("Callback_OnVideoFirstFrameReady"));
    ASSERT_TRUE(WaitForLandscape()) << "watching turns the window to landscape";

    // A flat film keeps its 16:9 shape on the landscape window.
    auto film = Screenshot("flat-film");
    ASSERT_TRUE(film);
    EXPECT_GT(film->Width(), film->Height()) << "watching turns the window to landscape";
    Box picture = Lit(*film);
    EXPECT_NEAR(static_cast<float>(picture.width) / static_cast<float>(picture.height), 16.0f / 9.0f, 0.15f)
        << picture.width << " x " << picture.height;

    mark = Mark();
    ClickAt(0.5f, 0.5f);  // a tap shows the controls
    ASSERT_TRUE(WaitForAfter(mark, "SWITCH Controlli trasporto")) << m_player->Output();
    ClickAt(0.604f, 0.915f);  // the middle of the timeline
    auto click = WaitFor(R"(^CLICK: \((-?[\d.]+), .*\) \((-?[\d.]+), .*\) \((-?[\d.]+), .*\) )");
    ASSERT_TRUE(click) << m_player->Output();
    const float at = std::stof((*click)[1]), start = std::stof((*click)[2]), end = std::stof((*click)[3]);
    EXPECT_NEAR((at - start) / (end - start), 0.5f, 0.05f);

    X({"key", "Escape"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_WatchingContent => CATALOGMANAGER_ContentDetails$")) << m_player->Output();
    X({"key", "Escape"});
    ASSERT_TRUE(WaitFor("CATALOGMANAGER_ContentDetails => CATALOGMANAGER_Navigation$")) << m_player->Output();
}

}  // namespace
}  // namespace Quenby::Testing
