// The window player ends cleanly on Ctrl-C and SIGTERM, also when it was started with the signal
// ignored, as a background job of a script is.

#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/BackgroundProcess.h"
#include "support/CaseName.h"

namespace Quenby {
namespace {

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/quenby";

// The signal to send, whether the player starts with it ignored, and the line it must log on
// receiving it.
struct StopCase {
    const char* name;
    int signal;
    bool ignoredAtStart;
    const char* said;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const StopCase kStops[] = {
    {"CtrlCInABackgroundJob", SIGINT, true, "window: SIGINT, ending"},
    {"Sigterm", SIGTERM, false, "window: SIGTERM, ending"},
};

class WindowSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(WindowSignal, EndsTheRunCleanly) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const StopCase& c = GetParam();
    const auto dir = std::filesystem::temp_directory_path() / ("quenby-signal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A display of its own; Xvfb names it on its standard output.
    Testing::BackgroundProcess display("/usr/bin/Xvfb",
                                       {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    // The wait yields the display number and also holds the test until the X server has reported
    // it. A line "99" gives group 1 as 99 and DISPLAY as ":99".
    auto number = display.WaitForLine(std::regex(R"(^(\d+)$)"));
    ASSERT_TRUE(number) << display.Output();
    ::setenv("DISPLAY", (":" + (*number)[1]).c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    // An ignored signal stays ignored across fork and exec, so the player inherits this state. It
    // must therefore be set before the player is started, and is put back right after so that the
    // test process keeps its own handling; previous is filled and used under the same condition.
    if (c.ignoredAtStart) sigaction(c.signal, &ignore, &previous);
    Testing::BackgroundProcess player(kQuenby, {"--data-dir", (dir / "data").string(), "--server",
                                                "https://127.0.0.1:1", "--quit-after", "120", "--log", "-"});
    if (c.ignoredAtStart) sigaction(c.signal, &previous, nullptr);
    ::unsetenv("DISPLAY");

    // The signal is sent only once the first scene is loaded, so it meets a player that is already
    // running.
    ASSERT_TRUE(player.WaitForLine(std::regex("scene loaded: ModalitySelector"), std::chrono::seconds(60)))
        << player.Output();
    EXPECT_EQ(player.Stop(c.signal), 0) << player.Output();
    EXPECT_THAT(player.Output(), ::testing::HasSubstr(c.said));
    // The run's limit of 120 s is only a backstop: the expected ending is "exit by application",
    // so the signal has to lead to an ordinary quit with its summary line.
    EXPECT_THAT(player.Output(), ::testing::ContainsRegex("window: [0-9]+ frames, [0-9.]+ s, exit by application"));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSignal, ::testing::ValuesIn(kStops), Testing::CaseName());

}  // namespace
}  // namespace Quenby
