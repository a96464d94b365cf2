// A film file dropped on the window plays it: over the start scene (the run then ends with the
// film, as with a film given on the command line), over the phone catalog (Back leads back to
// the list) and over the headset's room (the controller's back leads back to the room); where the
// headset has no room, the log says it is not played. The drop comes as the desktop's own event (SDL's), into a window on a virtual X server.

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

TEST_F(WindowDrop, OverTheHeadsetRoomItPlaysAndBackLeadsToTheRoom) {
    StartServer();
    std::vector<std::string> options = Online();
    options.insert(options.begin(), {"--modality", "Oculus"});
    // The controller declines the film copy offered first (the streaming button is 11 degrees right
    // of straight ahead, 3 down), so the room comes.
    const ProcessResult run = RunWindow(
        "at 0.1 controller connect\n"
        "at 0.1 wait shown \"btnContentsStreaming\"\n"
        "at 0.2 controller aim 11 -3\n"
        "at 0.3 controller trigger down\n"
        "at 0.4 controller trigger up\n"
        "at 0.5 wait shown \"Highlights 1 - Night Train\"\n"
        "at 0.6 drop \"" +
            m_film.string() +
            "\"\n"
            "at 0.7 wait film\n"
            "at 0.9 controller back\n"
            "at 1.5 wait shown \"Highlights 1 - Night Train\"\n"
            "at 1.6 quit\n",
        options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("direct film file://" + m_film.string() + ", view Stereo180"));
    EXPECT_THAT(run.out, HasSubstr("Callback_OnVideoFirstFrameReady"));
    EXPECT_THAT(run.out, HasSubstr("CATALOGMANAGER_WatchingContent => CATALOGMANAGER_Highlights"));
}

// The viewer flavour on a desktop has no viewer, so no room: the drop is logged, not played.
TEST_F(WindowDrop, WhereTheHeadsetHasNoRoomTheLogSaysSo) {
    const ProcessResult run = RunWindow(
        "at 0.1 wait shown \"btnCloseNoCardboardPanel\"\n"
        "at 0.2 drop \"" +
            m_film.string() +
            "\"\n"
            "at 0.5 quit\n",
        {"--modality", "Cardboard", "--server", "https://127.0.0.1:1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("the film dropped on the window, " + m_film.string() + ", is not played"));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("direct film")));
}

}  // namespace
}  // namespace Quenby::Testing
