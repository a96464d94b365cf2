// The phone catalog end to end against quenby-server with the demo content, driven by scripts:
// tag buttons and search filter the list, items scrolled away are hidden and come back, an item's
// details show the server's numbers, a star votes and the next start brings the vote back, the
// play button hands the content on, the quit panel ends the application, and a link handed to the running player opens its content.

#include <gmock/gmock.h>

#include <fstream>
#include <regex>

#include "support/BackgroundProcess.h"
#include "support/MosquittoBroker.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The demo catalog's items: the highlights first, then the rest, in catalog order.
constexpr const char* kNightTrain = "Content 1 - Night Train";
constexpr const char* kAlpineRidge = "Content 2 - Alpine Ridge";
constexpr const char* kVerona = "Content 6 - Verona Mare at Dawn";
constexpr const char* kFestivalOpening = "Content 10 - Festival Opening 2019";

class PhoneCatalogRun : public PlayerFixture {
protected:
    std::string Script(const std::string& name, const std::string& text) const {
        std::filesystem::path file = Dir() / (name + ".script");
        std::ofstream(file) << text;
        return file.string();
    }
    // The script's times count from the list's arrival: it waits for the first item at its start
    // (on the last line, so the script's own lines keep their numbers).
    PlayerRun RunScript(const std::string& name, const std::string& text, const char* quitAfter = "20") {
        std::vector<std::string> args = Online();
        const std::string listed = text + "at 0 wait shown \"" + kNightTrain + "\"\n";
        args.insert(args.end(), {"--modality", "NoVR", "--quit-after", quitAfter, "--script", Script(name, listed)});
        return Run(args);
    }
    static std::string Hidden(const std::string& name) { return "tap did nothing: \"" + name + "\" is hidden"; }
    // An item whose row the list has not yet shown is not made yet.
    static std::string NotMade(const std::string& name) { return "tap did nothing: no object named \"" + name + "\""; }
    static std::string Clicked(const std::string& name) { return "Click " + name + "\n"; }
    // The line of script line `line` and what it said.
    static bool Says(const PlayerRun& run, int line, const std::string& what) {
        return run.log.find("script line " + std::to_string(line) + ": " + what) != std::string::npos;
    }
};

TEST_F(PhoneCatalogRun, TagButtonsFilterByWholeTagAndScrolledItemsComeBack) {
    StartServer();
    PlayerRun run = RunScript("tags", std::string() + "at 2 tap \"" + kVerona +
                                          "\"\n"                          // 1: not a highlight
                                          "at 2.2 tap \"btnTag#live\"\n"  // 2
                                          "at 2.4 tap \"" +
                                          kAlpineRidge +
                                          "\"\n"  // 3: #livevr only
                                          "at 2.6 tap \"" +
                                          kVerona +
                                          "\"\n"                        // 4: #live
                                          "at 2.8 tap \"btnBack\"\n"    // 5
                                          "at 3 tap \"btnSearch\"\n"    // 6
                                          "at 3.2 tap \"inpSearch\"\n"  // 7
                                          "at 3.4 type \"e\"\n"         // 8: all ten
                                          "at 3.6 tap \"" +
                                          kFestivalOpening +
                                          "\"\n"                   // 9: below the screen
                                          "at 4 drag 0 900 0.3\n"  // 10
                                          "at 5 tap \"" +
                                          kNightTrain +
                                          "\"\n"  // 11: above the screen
                                          "at 6.5 tap \"" +
                                          kFestivalOpening +
                                          "\"\n"                      // 12: in view
                                          "at 6.7 tap \"btnBack\"\n"  // 13
                                          "at 6.9 drag 0 -900 0.3\n"  // 14
                                          "at 8.5 tap \"" +
                                          kFestivalOpening +
                                          "\"\n"  // 15
                                          "at 8.7 tap \"" +
                                          kNightTrain +
                                          "\"\n"  // 16
                                          "at 8.9 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(Says(run, 1, NotMade(kVerona))) << run.log;
    EXPECT_TRUE(Says(run, 3, Hidden(kAlpineRidge))) << run.log;
    EXPECT_THAT(run.log, HasSubstr(Clicked(kVerona)));
    EXPECT_TRUE(Says(run, 9, Hidden(kFestivalOpening))) << run.log;
    EXPECT_TRUE(Says(run, 11, Hidden(kNightTrain))) << run.log;
    EXPECT_TRUE(Says(run, 15, Hidden(kFestivalOpening))) << run.log;
    EXPECT_THAT(run.log, HasSubstr(Clicked(kFestivalOpening)));
    EXPECT_THAT(run.log, HasSubstr(Clicked(kNightTrain)));
}

TEST_F(PhoneCatalogRun, TypedSearchFiltersBySubstringOverTagsAndTitles) {
    StartServer();
    PlayerRun run = RunScript("search", std::string() +
                                            "at 2 tap \"btnSearch\"\n"       // 1
                                            "at 2.2 tap \"inpSearch\"\n"     // 2
                                            "at 2.4 type \"VERONA mare\"\n"  // 3
                                            "at 2.6 tap \"" +
                                            kNightTrain +
                                            "\"\n"  // 4
                                            "at 2.8 tap \"" +
                                            kVerona +
                                            "\"\n"                        // 5
                                            "at 3 tap \"btnBack\"\n"      // 6
                                            "at 3.2 tap \"btnSearch\"\n"  // 7
                                            "at 3.4 tap \"inpSearch\"\n"  // 8
                                            "at 3.6 type \" zzz\"\n"      // 9: nothing matches
                                            "at 3.8 tap \"" +
                                            kVerona +
                                            "\"\n"  // 10
                                            "at 4 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.HasLine("************************************ SHOWCONTENTS: VERONA mare")) << run.log;
    EXPECT_TRUE(Says(run, 4, Hidden(kNightTrain))) << run.log;
    EXPECT_THAT(run.log, HasSubstr(Clicked(kVerona)));
    EXPECT_TRUE(Says(run, 10, Hidden(kVerona))) << run.log;
}

TEST_F(PhoneCatalogRun, DetailsShowTheServersNumbersAndAStarVoteComesBackNextTime) {
    StartServer();
    const std::string vote = std::string() +
                             "at 2 tap \"btnTag#live\"\n"
                             "at 2.2 tap \"" +
                             kVerona +
                             "\"\n"
                             "at 2.4 read \"txtDetailsRating\"\n"
                             "at 2.5 read \"txtDetailsNumVotes\"\n"
                             "at 2.6 tap \"btnVote\"\n"
                             "at 2.8 tap \"btnStar4\"\n"
                             "at 4 read \"txtDetailsRating\"\n"
                             "at 4.1 read \"txtDetailsNumVotes\"\n"
                             "at 4.2 read \"txtVotes4\"\n"
                             "at 4.4 tap \"btnCloseVote\"\n"
                             "at 4.5 tap \"btnPlay\"\n"
                             "at 5 quit\n";
    PlayerRun first = RunScript("vote", vote);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_TRUE(first.HasLine("read \"txtDetailsRating\": 0<size=35>/5</size>")) << first.log;
    EXPECT_TRUE(first.HasLine("read \"txtDetailsNumVotes\": 0")) << first.log;
    EXPECT_THAT(first.log, HasSubstr(R"({"content_id":2,"rating":0.8})"));
    EXPECT_TRUE(first.HasLine("read \"txtDetailsRating\": 4<size=35>/5</size>")) << first.log;
    EXPECT_TRUE(first.HasLine("read \"txtDetailsNumVotes\": 1")) << first.log;
    EXPECT_TRUE(first.HasLine("read \"txtVotes4\": 1")) << first.log;
    // Handed on to the media manager.
    EXPECT_TRUE(first.HasLine("Play: Verona Mare at Dawn")) << first.log;

    // The vote panel lights this device's four stars again, with the thanks; a hidden object
    // is what a tap reports as hidden.
    PlayerRun next = RunScript("again", std::string() +
                                            "at 2 tap \"btnTag#live\"\n"  // 1
                                            "at 2.2 tap \"" +
                                            kVerona +
                                            "\"\n"                                 // 2
                                            "at 2.4 tap \"btnVote\"\n"             // 3
                                            "at 2.6 tap \"StarOn4\"\n"             // 4
                                            "at 2.7 tap \"StarOn5\"\n"             // 5
                                            "at 2.8 tap \"txtThanksForVoting\"\n"  // 6
                                            "at 3 quit\n");
    ASSERT_EQ(next.exitCode, 0) << next.errors;
    EXPECT_THAT(next.log,
                HasSubstr(R"(Risultato chiamata: GetMyRatings: {"status":"OK","data":[{"content_id":2,"rating":0.8)"));
    EXPECT_FALSE(Says(next, 4, "")) << next.log;  // no complaint at all
    EXPECT_TRUE(Says(next, 5, Hidden("StarOn5"))) << next.log;
    EXPECT_FALSE(Says(next, 6, "")) << next.log;
}

// The quit panel ends the application, long before --quit-after.
TEST_F(PhoneCatalogRun, TheQuitPanelEndsTheApplication) {
    StartServer();
    PlayerRun run = RunScript("quit",
                              "at 2 tap \"btnExit\"\n"
                              "at 2.2 tap \"btnQuitConfirm\"\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
    EXPECT_LT(run.SimulatedSeconds(), 4);
}

TEST_F(PhoneCatalogRun, ALinkHandedToTheRunningPlayerOpensItsContent) {
    StartServer();
    // Through the start scene with its push service on a broker, which keeps the player's frames
    // to wall time, so the link can reach it while it runs; the phone was the flavour used last.
    MosquittoBroker broker;
    std::filesystem::create_directories(Dir() / "player");
    std::ofstream(Dir() / "player" / "settings.json") << R"({"LastModality":"NoVR"})";
    ::setenv("XDG_RUNTIME_DIR", (Dir() / "run").c_str(), 1);
    std::vector<std::string> args{"--headless", "--data-dir", (Dir() / "player").string(),
                                  "--push",     broker.Url(), "--quit-after",
                                  "6",          "--script",   Script("link", "at 5.8 read \"txtDetailsTitle\"\n")};
    std::vector<std::string> online = Online();
    args.insert(args.end(), online.begin(), online.end());
    BackgroundProcess player(std::string(QUENBY_BINARY_DIR) + "/quenby", args);
    ASSERT_TRUE(player.WaitForLine(std::regex("CATALOGMANAGER_Inactive => CATALOGMANAGER_Navigation")))
        << player.Output();

    ProcessResult second =
        RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", {"--deeplink", "quenby://content?id=4"},
                   {"XDG_RUNTIME_DIR=" + (Dir() / "run").string()});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.err, HasSubstr("handed to the running player"));
    ASSERT_TRUE(player.WaitForLine(std::regex("read \"txtDetailsTitle\": Coral Garden"), std::chrono::seconds(15)))
        << player.Output();
    EXPECT_THAT(player.Output(), HasSubstr("Callback_Instance_LinkActivated quenby://content?id=4, id=4, 4"));
}

}  // namespace
}  // namespace Quenby::Testing
