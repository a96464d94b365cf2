// Where the log of a window run goes: by default to quenby.log in the state folder, its path said
// once on standard error, where warnings and errors also appear; --log - keeps standard output.

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Process.h"

namespace Quenby {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/quenby";

// SetUp only clears leftovers and creates nothing, so a data folder or log found after a run was
// made by that run. Runs within one test share the folder.
class WindowLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, and GoogleTest then leaves out the test body.
        if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        m_dir = std::filesystem::temp_directory_path() / ("quenby-window-log-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The phone flavour without a server for 2 s: its calls fail, which is a warning.
    Testing::ProcessResult Run(const std::vector<std::string>& more) {
        // The order matters: what stands before kQuenby is for xvfb-run, where -a picks a free
        // display number and -s passes the screen size to the X server. What follows kQuenby goes
        // to the player, including the extra arguments appended below.
        std::vector<std::string> args = {"-a",
                                         "-s",
                                         "-screen 0 1280x1024x24",
                                         kQuenby,
                                         "--data-dir",
                                         Data().string(),
                                         "--server",
                                         "https://127.0.0.1:1",
                                         "--modality",
                                         "NoVR",
                                         "--quit-after",
                                         "2"};
        args.insert(args.end(), more.begin(), more.end());
        // SDL's dummy driver lets the run do without a sound device.
        return Testing::RunProcess("/usr/bin/xvfb-run", args, Testing::EnvironmentWith({"SDL_AUDIODRIVER=dummy"}));
    }
    std::filesystem::path Data() const { return m_dir / "data"; }
    static std::string Read(const std::filesystem::path& file) {
        std::stringstream text;
        // A file that cannot be opened adds no characters, so a missing log reads as empty text
        // and fails the caller's HasSubstr check.
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_dir;
};

TEST_F(WindowLog, GoesToTheStateFolderAndTheTerminalShowsTheWarnings) {
    auto r = Run({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto file = Data() / "state" / "quenby.log";
    EXPECT_THAT(r.err, HasSubstr("quenby: the log goes to " + file.string()));
    // The failed call must appear both here and in the file, while the scene line, which is no
    // warning, may appear only in the file.
    EXPECT_THAT(r.err, HasSubstr("Errore chiamata: CheckInternetConnection: cannot connect to 127.0.0.1"));
    EXPECT_THAT(r.out, Not(HasSubstr("scene loaded")));
    const std::string log = Read(file);
    EXPECT_THAT(log, HasSubstr("scene loaded: MediaPlayer_NoVR"));
    EXPECT_THAT(log, HasSubstr("Errore chiamata: CheckInternetConnection"));
}

TEST_F(WindowLog, ADashKeepsStandardOutputAndAFileIsChosen) {
    auto dash = Run({"--log", "-"});
    ASSERT_EQ(dash.exitCode, 0) << dash.err;
    EXPECT_THAT(dash.out, HasSubstr("scene loaded: MediaPlayer_NoVR"));
    // With the log on standard output there is no path to announce.
    EXPECT_THAT(dash.err, Not(HasSubstr("the log goes to")));

    const auto chosen = Data() / "run.log";
    auto file = Run({"--log", chosen.string()});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_THAT(file.err, HasSubstr("quenby: the log goes to " + chosen.string()));
    EXPECT_THAT(Read(chosen), HasSubstr("scene loaded: MediaPlayer_NoVR"));
    // Both runs used this data folder, so the check covers both: neither the dash nor a chosen
    // file may leave a log at the default place as well.
    EXPECT_FALSE(std::filesystem::exists(Data() / "state" / "quenby.log"));
}

}  // namespace
}  // namespace Quenby
