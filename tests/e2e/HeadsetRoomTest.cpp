// The headset catalog room end to end against quenby-server: built from the demo content with
// its object names and page counts, driven by gaze and dwell (viewer flavour) and by the scripted
// hand controller (hand-controller flavour): categories, pages within their limits, the magazine,
// a content item played, the posters cached and read back offline, the controller-absent panel.
//
// Whether an object exists and is shown is read from the script's own diagnostics: a gaze at a
// hidden object logs that it is hidden, at a missing one that there is none, at a shown one nothing.

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/LoopbackHttpsServer.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Json = nlohmann::ordered_json;

const char* const kInactive = "CATALOGMANAGER_Inactive";
const char* const kHighlights = "CATALOGMANAGER_Highlights";
const char* const kNavigation = "CATALOGMANAGER_Navigation";
const char* const kWatching = "CATALOGMANAGER_WatchingContent";

// The hand controller declines the film copy offered first (the offer panel's streaming button
// lies 11 degrees right of straight ahead, 3 degrees down) and so reaches the room.
const char* const kStreaming =
    "at 0.9 controller connect\n"
    "at 0.9 controller aim 11 -3\n"
    "at 1 controller trigger down\n"
    "at 1.1 controller trigger up\n";
// Where the controller and the head point at the first slot of the page in front, whichever
// film it shows.
const char* const kFirstSlot = "-15.9 -3.5";

class HeadsetRoom : public PlayerFixture {
protected:
    PlayerRun RunWith(const std::string& modality, const std::string& script, const char* seconds) {
        // A dwell on a film plays it: the viewer looks down, off the films, until its first command
        // (the last line, so the script's own lines keep their numbers).
        std::ofstream(Dir() / "room.script") << script << (modality == "Cardboard" ? "at 0.1 look 0 -30\n" : "");
        std::vector<std::string> args = Online();
        args.insert(args.end(),
                    {"--modality", modality, "--quit-after", seconds, "--script", (Dir() / "room.script").string()});
        PlayerRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run;
    }
    // Content of the demo with 11 more "#live" films: 13 in Live, three pages of six.
    std::filesystem::path ThirteenLive() {
        const std::filesystem::path demo = ContentServerProcess::ContentDir();
        const std::filesystem::path dir = Dir() / "content";
        std::filesystem::create_directories(dir);
        std::filesystem::create_directory_symlink(demo / "media", dir / "media");
        std::filesystem::create_directory_symlink(demo / "tls", dir / "tls");
        std::ifstream in(demo / "catalog.json");
        Json catalog = Json::parse(in);
        Json model = catalog["contents"][1];
        for (int i = 0; i < 11; ++i) {
            Json extra = model;
            extra["id"] = 100 + i;
            extra["name"] = "Extra " + std::to_string(i + 3);
            extra["tags"] = Json::array({"#live"});
            catalog["contents"].push_back(extra);
        }
        std::ofstream(dir / "catalog.json") << catalog.dump(2);
        return dir;
    }
    // The line the script logs when `gaze "NAME"` of script line `line` could not act.
    static std::string Hidden(int line, const std::string& name) {
        return "script line " + std::to_string(line) + ": gaze did nothing: \"" + name + "\" is hidden";
    }
    static std::string Missing(int line, const std::string& name) {
        return "script line " + std::to_string(line) + ": gaze did nothing: no object named \"" + name + "\"";
    }
    // The films the pointer entered, in order, each as "Live N" (the pointer also passes over the
    // films between while a strip slides under it).
    static std::vector<std::string> EnteredLive(const PlayerRun& run) {
        std::vector<std::string> entered;
        for (const std::string& line : run.Lines())
            if (line.rfind("Enter Live ", 0) == 0) entered.push_back(line.substr(6, line.find(' ', 11) - 6));
        return entered;
    }
    // Whether `wanted` appears in `seen` in order, other entries in between allowed.
    static bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
        std::size_t next = 0;
        for (const std::string& s : seen)
            if (next < wanted.size() && s == wanted[next]) ++next;
        return next == wanted.size();
    }
    static bool Acted(const PlayerRun& run, int line) {
        return run.Find("script line " + std::to_string(line) + ": ") == std::string::npos;
    }
};

TEST_F(HeadsetRoom, ViewerBuildsTheRoomAndDwellOpensACategoryAndPlays) {
    StartServer();
    PlayerRun run = RunWith("Cardboard",
                            "at 2 gaze \"Page highlights 1\"\n"   // 1: shown
                            "at 2 gaze \"Page Live 1\"\n"         // 2: built, hidden in highlights
                            "at 2 gaze \"Page Live 2\"\n"         // 3: two films, one page
                            "at 2 gaze \"Pages Zezavaz2019\"\n"   // 4: the strip, renamed
                            "at 2 gaze \"btnCategory LiveVR\"\n"  // 5: dwell 0.5 s + 1 s
                            "at 4 look -75 0\n"
                            "at 5.5 look 0 0\n"
                            "at 6 gaze \"LiveVR 1 - Alpine Ridge\"\n",
                            "9");
    EXPECT_THAT(run.States("CatalogManager"), ElementsAre(kInactive, kHighlights, kNavigation, kWatching)) << run.log;
    EXPECT_TRUE(Acted(run, 1)) << run.log;
    EXPECT_TRUE(run.HasLine(Hidden(2, "Page Live 1"))) << run.log;
    EXPECT_TRUE(run.HasLine(Missing(3, "Page Live 2"))) << run.log;
    EXPECT_TRUE(run.HasLine(Hidden(4, "Pages Zezavaz2019"))) << run.log;
    // Items register under the names the build gave them as they are first shown.
    for (const char* item : {"Highlights 1 - Night Train", "Highlights 5 - Festival Night 360",
                             " - Vuvorodade Magazine", "LiveVR 1 - Alpine Ridge", "LiveVR 2 - Coral Garden"})
        EXPECT_NE(run.Find("AGGIUNTO ContentSelector::" + std::string(item) + " "), std::string::npos) << item;
    // The dwell clicks the category button once, then the item, which asks for it to be played.
    std::size_t category = run.Find("Click btnCategory LiveVR");
    std::size_t navigation = run.Find(">>>>> ", category);
    ASSERT_NE(category, std::string::npos) << run.log;
    EXPECT_NE(run.Lines()[navigation].find(kNavigation), std::string::npos);
    EXPECT_EQ(run.Find("Click btnCategory LiveVR", category + 1), std::string::npos);
    EXPECT_NE(run.Find("Click LiveVR 1 - Alpine Ridge", category), std::string::npos) << run.log;
    // Looking 75 degrees left raises the magazine into the line of sight; looking ahead lowers it.
    // (Before the film: while it plays the room is away.)
    std::size_t magazine = run.Find("Enter  - Vuvorodade Magazine");
    EXPECT_NE(magazine, std::string::npos) << run.log;
    EXPECT_NE(run.Find("Exit  - Vuvorodade Magazine", magazine), std::string::npos) << run.log;
}

TEST_F(HeadsetRoom, ViewerPagesWithinTheLimits) {
    StartServer(ThirteenLive());
    PlayerRun run = RunWith("Cardboard",
                            "at 2 gaze \"btnCategory Live\"\n"
                            "at 2 gaze \"Page Live 3\"\n"  // 2: hidden until the category opens
                            "at 2 gaze \"Page Live 4\"\n"  // 3: none
                            "at 4 gaze \"btnPrevPage\"\n"  // 4: hidden on the first page
                            "at 4 look " +
                                std::string(kFirstSlot) +
                                "\n"
                                "at 4.5 gaze \"btnNextPage\"\n"
                                "at 6.5 look " +
                                kFirstSlot +
                                "\n"
                                "at 7 gaze \"btnNextPage\"\n"
                                "at 9 look " +
                                kFirstSlot +
                                "\n"
                                "at 9.5 gaze \"btnNextPage\"\n"  // 10: hidden on the last page
                                "at 9.5 gaze \"btnPrevPage\"\n"
                                "at 11.5 look " +
                                kFirstSlot + "\n",
                            "12");
    EXPECT_TRUE(run.HasLine(Hidden(2, "Page Live 3"))) << run.log;
    EXPECT_TRUE(run.HasLine(Missing(3, "Page Live 4"))) << run.log;
    EXPECT_TRUE(run.HasLine(Hidden(4, "btnPrevPage"))) << run.log;
    EXPECT_TRUE(run.HasLine(Hidden(10, "btnNextPage"))) << run.log;
    // The first slot in front shows the page's first film: 1, 7, 13, then 7 again.
    EXPECT_TRUE(InOrder(EnteredLive(run), {"Live 1", "Live 7", "Live 13", "Live 7"})) << run.log;
}

TEST_F(HeadsetRoom, HandControllerPointsTriggersAndSwipes) {
    StartServer(ThirteenLive());
    std::string script = std::string(kStreaming) +
                         "at 1.9 wait shown \"btnCategory Live\"\n"
                         "at 2 controller aim \"btnCategory Live\"\n"
                         "at 2.1 controller trigger down\n"
                         "at 2.2 controller trigger up\n"
                         "at 2.5 controller aim " +
                         kFirstSlot +
                         "\n"
                         "at 3 controller swipe left\n"
                         "at 3.5 controller aim 0 -30\n"
                         "at 3.6 controller aim " +
                         kFirstSlot +
                         "\n"
                         "at 4 controller swipe left\n"
                         "at 4.2 controller swipe left\n"  // beyond the last page: stays
                         "at 4.5 controller aim 0 -30\n"
                         "at 4.6 controller aim " +
                         kFirstSlot +
                         "\n"
                         "at 5 controller swipe right\n"
                         "at 5.5 controller aim 0 -30\n"
                         "at 5.6 controller aim " +
                         kFirstSlot +
                         "\n"
                         "at 6 controller trigger down\n"
                         "at 6.1 controller trigger up\n"
                         "at 6.5 controller back\n";
    PlayerRun run = RunWith("Oculus", script, "8.5");
    // The trigger on Live 7 plays it; the back key stops the film and returns to the strip.
    EXPECT_THAT(run.States("CatalogManager"), ElementsAre(kInactive, kHighlights, kNavigation, kWatching, kNavigation))
        << run.log;
    // Swipes left to the last page and no further, then right: 1, 7, 13, then 7 again.
    EXPECT_TRUE(InOrder(EnteredLive(run), {"Live 1", "Live 7", "Live 13", "Live 7"})) << run.log;
    EXPECT_NE(run.Find("Click Live 7 - "), std::string::npos) << run.log;
}

TEST_F(HeadsetRoom, HandControllerAbsentPanelShowsWhileNoneIsConnected) {
    StartServer();
    PlayerRun run = RunWith("Oculus",
                            std::string(kStreaming) +
                                "at 1.5 controller disconnect\n"
                                "at 3 gaze \"lbl_controller_inactive\"\n"  // 6: shown
                                "at 3.5 controller connect\n"
                                "at 5 gaze \"lbl_controller_inactive\"\n",  // 8: hidden again
                            "5.5");
    EXPECT_TRUE(Acted(run, 6)) << run.log;
    EXPECT_TRUE(run.HasLine(Hidden(8, "lbl_controller_inactive"))) << run.log;
}

TEST_F(HeadsetRoom, HandControllerAbsentPanelClosesWithTheBackKey) {
    StartServer();
    PlayerRun run = RunWith("Oculus",
                            std::string(kStreaming) +
                                "at 1.5 controller disconnect\n"
                                "at 3 gaze \"lbl_controller_inactive\"\n"  // 6: shown
                                "at 3.2 key back\n"
                                "at 4 gaze \"lbl_controller_inactive\"\n",  // 8: closed
                            "4.5");
    EXPECT_TRUE(Acted(run, 6)) << run.log;
    EXPECT_TRUE(run.HasLine(Hidden(8, "lbl_controller_inactive"))) << run.log;
}

TEST_F(HeadsetRoom, PostersAreCachedOnlineAndReadBackOffline) {
    StartServer();
    PlayerRun online = RunWith("Cardboard", "", "3");
    EXPECT_THAT(online.States("PosterManager"),
                ElementsAre("POSTERMANAGER_Idle", "POSTERMANAGER_Loading", "POSTERMANAGER_Playing"))
        << online.log;
    for (const char* name : {"night-train.jpg", "alpine-ridge.jpg", "poster_1_.jpg"})
        EXPECT_TRUE(std::filesystem::exists(Cache() / "poster" / name)) << name;
    // The phone keeps a copy of the catalog; the hand-controller flavour reads it without a server.
    std::vector<std::string> phone = Online();
    phone.insert(phone.end(), {"--modality", "NoVR", "--quit-after", "0.5"});
    ASSERT_EQ(Run(phone).exitCode, 0);
    PlayerRun offline =
        Run({"--modality", "Oculus", "--quit-after", "5", "--server", LoopbackHttpsServer::RefusingUrl()});
    EXPECT_THAT(offline.States("PosterManager"),
                ElementsAre("POSTERMANAGER_Idle", "POSTERMANAGER_Loading", "POSTERMANAGER_Playing"))
        << offline.log;
}

}  // namespace
}  // namespace Quenby::Testing
