/*
 * Runs the built quenby binary as a child process and checks what a caller of the command line
 * sees: the exit code, standard output, standard error and the files a run leaves. Tests that need
 * a folder get it from TempDataDir, pass it or a path inside it to the player, and remove it as
 * their last step. Successful runs must end with 0, refused options with 2, and a script with a
 * bad line with 1.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Process.h"

namespace Quenby {
namespace {

using ::testing::HasSubstr;
using Testing::RunProcess;

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/quenby";

// The process id keeps test programs running side by side apart. Within one process each call
// gives the same path, so a test has to remove the folder before the next one uses it.
std::string TempDataDir() {
    auto dir = std::filesystem::temp_directory_path() / ("quenby-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(QuenbyCommand, AHeadlessRunOfTwoSecondsAtSixtyFpsRunsExactly120Frames) {
    std::string dir = TempDataDir();
    auto r = RunProcess(kQuenby, {"--headless", "--quit-after", "2", "--fps", "60", "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 2 s at 60 frames per second is 120 frames, matched exactly. The summary is looked for on
    // standard error and the scene line on standard output, so the two streams must stay separate.
    EXPECT_THAT(r.err, HasSubstr("headless: 120 frames, 2 s simulated, exit by quit-after\n"));
    EXPECT_THAT(r.out, HasSubstr("scene loaded: ModalitySelector"));
    std::filesystem::remove_all(dir);
}

TEST(QuenbyCommand, BadOptionsAndValuesAreOneLineErrorsWithExitCode2) {
    // The refused argument stands last in each list, because the trace below labels a failure with
    // args.back(); for the same reason a list must not be empty.
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"},
        {"--headless", "--fps", "0"},
        {"--headless", "--fps", "many"},
        {"--headless", "--quit-after", "-1"},
        {"--headless", "--device", "watch"},
        {"--headless", "--script", "/no/such/script"},
        {"--headless", "--server", "http://localhost:8443"},
        {"--headless", "--modality", "Daydream"},
        {"--headless", "--spatial-sound", "maybe"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        auto r = RunProcess(kQuenby, args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.err, ::testing::StartsWith("quenby: "));
        // Together with the prefix check this allows one line only: a usage text printed after the
        // message would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(QuenbyCommand, AMalformedScriptNamesItsLine) {
    std::string dir = TempDataDir();
    std::string script = dir + "/bad.script";
    // The temporary stream closes at the end of the statement, so the script is fully on disk
    // before the player starts. Its first line is valid, which makes the expected number 2 show
    // that lines count from 1.
    std::ofstream(script) << "at 0 key back\nat 1 fly away\n";
    auto r = RunProcess(kQuenby, {"--headless", "--quit-after", "1", "--data-dir", dir, "--script", script});
    // A script that can be read but has a bad command gives 1, whereas a script path that does not
    // exist is a bad option value and gives 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("bad.script:2: unknown command \"fly\""));
    std::filesystem::remove_all(dir);
}

TEST(QuenbyCommand, HelpAndVersion) {
    auto help = RunProcess(kQuenby, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--headless", "--fps", "--quit-after", "--data-dir", "--device", "--log-file",
                               "--script", "--spatial-sound", "--no-analytics"})
        EXPECT_THAT(help.out, HasSubstr(option));
    auto version = RunProcess(kQuenby, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, HasSubstr("quenby "));
}

TEST(QuenbyCommand, TheLogFileGetsEveryLine) {
    std::string dir = TempDataDir();
    std::string log = dir + "/run.log";
    auto r = RunProcess(kQuenby, {"--headless", "--quit-after", "0.1", "--data-dir", dir, "--log-file", log});
    EXPECT_EQ(r.exitCode, 0);
    std::ifstream in(log);
    std::stringstream file;
    file << in.rdbuf();
    // The log file must match standard output byte for byte, so the log goes to both. The next
    // check keeps two empty texts from passing.
    EXPECT_EQ(file.str(), r.out);
    EXPECT_THAT(file.str(), HasSubstr("scene loaded: ModalitySelector\n"));
    std::filesystem::remove_all(dir);
}

// A run given a data folder reads and writes nothing outside it: not the home folder's settings
// (left as they are, even unreadable), nor anything else under HOME or the XDG folders.
TEST(QuenbyCommand, ARunWithADataFolderLeavesTheHomeFolderAlone) {
    namespace fs = std::filesystem;
    const fs::path root = TempDataDir();
    // The data folder is only named here, not created: the check near the end expects the run to
    // make it.
    const fs::path home = root / "home", data = root / "data", runtime = root / "runtime";
    fs::create_directories(home / ".config/quenby");
    fs::create_directories(runtime);
    const fs::path foreignSettings = home / ".config/quenby/settings.json";
    // Text that is not JSON serves two checks: the run must still exit with 0, and a rewrite of
    // the settings would show as changed content.
    std::ofstream(foreignSettings) << "{ not json";
    auto r = RunProcess(kQuenby, {"--headless", "--quit-after", "1", "--data-dir", data.string()},
                        Testing::EnvironmentWith(
                            {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                             "XDG_DATA_HOME=" + (home / ".local/share").string(),
                             "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_RUNTIME_DIR=" + runtime.string()}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> inHome;
    // The three paths passed over are those the test made itself; any other entry under home came
    // from the run.
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path() != foreignSettings && entry.path() != foreignSettings.parent_path() &&
            entry.path() != home / ".config")
            inHome.push_back(entry.path().string());
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(inHome.empty()) << inHome.front();
    std::ifstream in(foreignSettings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
    EXPECT_TRUE(fs::is_directory(data));
    fs::remove_all(root);
}

}  // namespace
}  // namespace Quenby
