// A film file dropped on the window plays it: over the start scene (the run then ends with the
// film, as with a film given on the command line) and over the phone catalog (Back leads back to
// the list). The drop comes as the desktop's own event (SDL's), into a window on a virtual X server.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::HasSubstr;

class WindowDrop : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        m_film = Dir() / "halves_180_SBS.mp4";
        std::filesystem::copy_file(ContentServerProcess::ContentDir() / "media" / "test" / "halves-360.mp4", m_film);
    }

    // The player in a window with `script`; its log on standard output, the window's summary last.
    ProcessResult RunWindow(const std::string& script, std::vector<std::string> options) {
        std::ofstream(Dir() / "drop.script") << script;
        std::vector<std::string> args = {"-a",
                                         "-s",
                                         "-screen 0 1280x1024x24",
                                         "/usr/bin/env",
                                         "XDG_RUNTIME_DIR=" + (Dir() / "run").string(),
                                         "SDL_AUDIODRIVER=dummy",
                                         std::string(QUENBY_BINARY_DIR) + "/quenby",
                                         "--data-dir",
                                         (Dir() / "player").string(),
                                         "--log",
                                         "-",
                                         "--quit-after",
                                         "60",
                                         "--script",
                                         (Dir() / "drop.script").string()};
        args.insert(args.end(), options.begin(), options.end());
        return RunProcess("/usr/bin/xvfb-run", args);
    }

    std::filesystem::path m_film;
};

TEST_F(WindowDrop, OverTheStartSceneItPlaysAndItsEndEndsTheRun) {
    const ProcessResult run = RunWindow(
        "at 0.1 wait shown \"btnSmartphone\"\n"
        "at 0.2 drop \"" +
            m_film.string() +
            "\"\n"
            "at 0.3 wait film\n",
        {"--server", "https://127.0.0.1:1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("direct film file://" + m_film.string() + ", view Stereo180"));
    EXPECT_THAT(run.out, HasSubstr("Callback_OnEnd"));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("CheckInternetConnection")));
    EXPECT_THAT(run.err, HasSubstr("exit by application"));
}

TEST_F(WindowDrop, OverThePhoneCatalogItPlaysAndBackLeadsToTheList) {
    StartServer();
    std::vector<std::string> options = Online();
    options.insert(options.begin(), {"--modality", "NoVR"});
    const ProcessResult run = RunWindow(
        "at 0.1 wait shown \"Content 1 - Night Train\"\n"
        "at 0.2 drop \"" +
            m_film.string() +
            "\"\n"
            "at 0.3 wait film\n"
            "at 0.5 key back\n"
            "at 1.5 tap \"Content 1 - Night Train\"\n"
            "at 1.6 wait shown \"txtDetailsTitle\"\n"
            "at 1.7 read \"txtDetailsTitle\"\n"
            "at 1.8 quit\n",
        options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("direct film file://" + m_film.string()));
    EXPECT_THAT(run.out, HasSubstr("CATALOGMANAGER_WatchingContent => CATALOGMANAGER_Navigation"));
    // The list is there and works after the film.
    EXPECT_THAT(run.out, HasSubstr("read \"txtDetailsTitle\": Night Train"));
}

}  // namespace
}  // namespace Quenby::Testing
