// Audience analytics end to end: three headless phones play the 360° film "Alpine Ridge" from
// quenby-server, one turned to look left, one right and one turning step by step to its right;
// the server's store then holds one play each and the heat in the cells each looked at.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "support/PlayerFixture.h"
#include "support/ViewingTables.h"

namespace Quenby::Testing {
namespace {

constexpr int kAlpineRidge = 3;
constexpr int kAhead = 18;  // the column of yaw 0..10°; yaw -10..0° is column 17

// Opens the film from the phone's list and plays it; a drag with the finger to the left turns
// the view to the right.
std::string Script(const std::string& turns, const char* end) {
    return "at 1.9 wait shown \"Content 2 - Alpine Ridge\"\n"
           "at 2 tap \"Content 2 - Alpine Ridge\"\n"
           "at 2.4 wait shown \"btnPlay\"\n"
           "at 2.5 tap \"btnPlay\"\n"
           "at 2.6 wait film\n" +
           turns + end;
}

class ViewingHeatmap : public PlayerFixture {
protected:
    // One phone of its own (data folder, device id) runs `script`.
    PlayerRun RunPhone(const std::string& name, const std::string& script,
                       const std::vector<std::string>& more = {}) const {
        const std::filesystem::path file = Dir() / (name + ".script");
        std::ofstream(file) << script;
        std::vector<std::string> args = Online();
        args.insert(args.begin(), {"--headless", "--data-dir", (Dir() / name).string(), "--modality", "NoVR",
                                   "--no-video-output", "--script", file.string(), "--quit-after", "40"});
        args.insert(args.end(), more.begin(), more.end());
        ProcessResult r = RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", args,
                                     {"XDG_RUNTIME_DIR=" + (Dir() / "run").string()});
        return {r.exitCode, r.out, r.err};
    }
    std::map<std::pair<int, int>, std::int64_t> Cells() const {
        return ViewingTables(Dir() / "server-store" / "quenby.db").Cells(kAlpineRidge);
    }
};

// The columns a run's samples fell in from the film's `fromSecond` on, in the film's order.
std::vector<int> ColumnsFrom(const std::vector<StoredCell>& cells, int fromSecond) {
    std::vector<int> columns;
    for (const StoredCell& cell : cells)
        if (cell.second >= fromSecond)
            for (std::int64_t i = 0; i < cell.count; ++i) columns.push_back(cell.column);
    return columns;
}

TEST_F(ViewingHeatmap, ThreePhonesLeaveTheirLooksAndPlays) {
    StartServer();
    // The view settles within the second after a drag; the film plays 15 s.
    const struct {
        const char* name;
        std::string turns;
        const char* end;
    } phones[] = {
        {"left", "at 3 drag 300 0 0.3\n", "at 9 key back\nat 10.5 quit\n"},
        {"right", "at 3 drag -300 0 0.3\n", "at 9 key back\nat 10.5 quit\n"},
        {"turning", "at 4 drag -250 0 0.3\nat 7 drag -250 0 0.3\nat 10 drag -250 0 0.3\n", "at 22 quit\n"},
    };
    std::vector<std::vector<StoredCell>> added;
    for (const auto& phone : phones) {
        const auto before = Cells();
        const PlayerRun run = RunPhone(phone.name, Script(phone.turns, phone.end));
        ASSERT_EQ(run.exitCode, 0) << phone.name << ": " << run.errors;
        added.push_back(AddedCells(before, Cells()));
    }

    // Every sample after the turn is on its side of ahead, and at the eye's height.
    const std::vector<int> left = ColumnsFrom(added[0], 3), right = ColumnsFrom(added[1], 3);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_THAT(left, testing::Each(testing::Lt(kAhead - 1)));
    EXPECT_THAT(right, testing::Each(testing::Gt(kAhead)));
    for (const auto& run : added)
        for (const StoredCell& cell : run) EXPECT_THAT(cell.row, testing::AnyOf(8, 9)) << cell.second;

    // The turning phone moves right step by step: its columns never go back, and it spent time
    // in at least four of them.
    const std::vector<int> turning = ColumnsFrom(added[2], 0);
    EXPECT_TRUE(std::is_sorted(turning.begin(), turning.end())) << testing::PrintToString(turning);
    EXPECT_GE(std::set<int>(turning.begin(), turning.end()).size(), 4u) << testing::PrintToString(turning);

    // One play each: two left early, the turning one watched to the end; four samples a second of
    // film played, within a sample of rounding at each end.
    const std::vector<StoredSession> sessions =
        ViewingTables(Dir() / "server-store" / "quenby.db").Sessions(kAlpineRidge);
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0].state, "left");
    EXPECT_EQ(sessions[1].state, "left");
    EXPECT_EQ(sessions[2].state, "ended");
    EXPECT_GE(sessions[2].watchedMs, 14000);
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        EXPECT_NEAR(sessions[i].samples, sessions[i].watchedMs / 250.0, 2) << phones[i].name;
        std::int64_t counted = 0;
        for (const StoredCell& cell : added[i]) counted += cell.count;
        EXPECT_EQ(counted, sessions[i].samples) << phones[i].name;
    }
}

// Turned off by the option or by the stored setting, a phone that plays the film reports nothing
// and keeps nothing to report.
TEST_F(ViewingHeatmap, TurnedOffAPhoneReportsNothing) {
    StartServer();
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* settings;
    } phones[] = {{"option", {"--no-analytics"}, "{}"}, {"setting", {}, R"({"Analytics": "off"})"}};
    for (const auto& phone : phones) {
        std::filesystem::create_directories(Dir() / phone.name);
        std::ofstream(Dir() / phone.name / "settings.json") << phone.settings;
        const PlayerRun run = RunPhone(phone.name, Script("", "at 6 key back\nat 7.5 quit\n"), phone.options);
        ASSERT_EQ(run.exitCode, 0) << phone.name << ": " << run.errors;
        EXPECT_TRUE(run.HasLine("Callback_OnVideoFirstFrameReady")) << phone.name << ": the film did not play";
        EXPECT_FALSE(std::filesystem::exists(Dir() / phone.name / "data" / "viewing.json")) << phone.name;
    }
    for (const std::string& request : Server().Requests())
        EXPECT_EQ(request.find("/viewing"), std::string::npos) << request;
    EXPECT_TRUE(ViewingTables(Dir() / "server-store" / "quenby.db").Sessions(kAlpineRidge).empty());
}

}  // namespace
}  // namespace Quenby::Testing
