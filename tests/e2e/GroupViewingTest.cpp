// Group viewing end to end: three headless players on a real mosquitto broker and a real server,
// started on one film from the console at one moment. The spread of their positions is measured
// once they settle (within a frame), and pause, seek, resume and stop reach all three; a malformed
// or foreign command is ignored; a player without MQTT is listed as out of reach.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/GroupRig.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::json;
using Devices = GroupRig::Devices;

constexpr int kFestivalNight = 10;  // a 360° film of 20 s at 24 frames a second
constexpr int kCoralGarden = 4;     // not among the highlights the phone's list opens on
constexpr double kFrameMs = 1000.0 / 24;
// Paused players may rest on neighbouring frames, whose positions come in whole milliseconds: 1291
// and 1333 are one frame apart.
constexpr double kOneFrameApart = kFrameMs + 1;
constexpr const char* kOffline = "00000000000000000000000000000b01";

class GroupViewingTest : public PlayerFixture {};

// The phone's list makes an item only as its row comes near the screen; a film the list has not
// shown yet plays all the same.
TEST_F(GroupViewingTest, AFilmTheListHasNotShownYetPlays) {
    GroupRig rig(Dir(), {"00000000000000000000000000000a11"}, {});
    ASSERT_TRUE(rig.WaitUntilReady()) << rig.Listing().dump();
    const ConsoleSession::Answer start =
        rig.Console().Post("group/start", {{"content", kCoralGarden}, {"devices", rig.Ids()}});
    ASSERT_EQ(start.status, 200) << start.body.dump();
    EXPECT_TRUE(rig.WaitFor([](const Devices& group) {
        return GroupRig::All(group, "playing") && group.front()["content"] == kCoralGarden;
    })) << rig.Listing().dump();
}

TEST_F(GroupViewingTest, ThreePlayersStartTogetherAndStayWithinAFrame) {
    GroupRig rig(
        Dir(),
        {"00000000000000000000000000000a01", "00000000000000000000000000000a02", "00000000000000000000000000000a03"},
        {kOffline});
    ASSERT_TRUE(rig.WaitUntilReady()) << rig.Listing().dump();
    const std::vector<std::string>& ids = rig.Ids();

    // The player without MQTT registered with the server, which lists it as out of reach.
    const Json listed = rig.Listing();
    const auto away = std::find_if(listed.begin(), listed.end(), [](const Json& d) { return d["device"] == kOffline; });
    ASSERT_NE(away, listed.end()) << listed.dump();
    EXPECT_EQ((*away)["state"], "out of reach");
    EXPECT_EQ(rig.Console().Post("group/start", {{"content", kFestivalNight}, {"devices", {kOffline}}}).status, 409);

    const ConsoleSession::Answer start =
        rig.Console().Post("group/start", {{"content", kFestivalNight}, {"devices", ids}});
    ASSERT_EQ(start.status, 200) << start.body.dump();

    // Settled: all three playing, their offsets from the group within a frame of each other in five
    // answers in a row. Their raw positions, carried to one moment, are checked beside them.
    int inARow = 0;
    double offsetSpread = 0, positionSpread = 0;
    ASSERT_TRUE(rig.WaitFor([&](const Devices& group) {
        if (!GroupRig::All(group, "playing")) return false;
        offsetSpread = GroupRig::Spread(group, "offset_ms");
        positionSpread = GroupRig::PositionSpread(group);
        inARow = offsetSpread < kFrameMs ? inARow + 1 : 0;
        return inARow >= 5;
    })) << rig.Listing().dump();
    RecordProperty("offset_spread_ms", std::to_string(offsetSpread));
    RecordProperty("position_spread_ms", std::to_string(positionSpread));
    std::printf("group of three settled: offsets within %.1f ms, positions within %.1f ms (a frame: %.1f ms)\n",
                offsetSpread, positionSpread, kFrameMs);
    // A reported position steps by whole frames and is read at any point of one: two frames at most.
    EXPECT_LT(positionSpread, 2 * kFrameMs + 20);

    // A malformed command, and a stop on topics the players do not obey, change nothing.
    rig.Broker().Publish("quenby/devices/" + ids[0] + "/group", R"({"command":"rewind"})", false);
    rig.Broker().Publish("quenby/devices/" + ids[0] + "/state", R"({"command":"stop"})", false);
    rig.Broker().Publish("quenby/devices/" + ids[1] + "/groups", R"({"command":"stop"})", false);
    rig.Broker().Publish("quenby/devices/" + ids[2] + "/group", "{\"command\":\"stop\"" + std::string(5000, ' ') + "}",
                         false);
    ASSERT_TRUE(rig.Player(0).WaitForLine(std::regex("a group command was ignored: unknown command \"rewind\"")))
        << rig.Player(0).Output();
    ASSERT_TRUE(rig.Player(2).WaitForLine(std::regex("a command of 5\\d\\d\\d bytes was ignored")))
        << rig.Player(2).Output();
    ASSERT_TRUE(rig.WaitFor([](const Devices& group) { return GroupRig::All(group, "playing"); }));

    ASSERT_EQ(rig.Console().Post("group/pause", Json::object()).status, 200);
    EXPECT_TRUE(rig.WaitFor([](const Devices& group) {
        return GroupRig::All(group, "paused") && GroupRig::Spread(group, "position_ms") <= kOneFrameApart;
    })) << rig.Listing().dump();

    ASSERT_EQ(rig.Console().Post("group/seek", {{"position_ms", 2000}}).status, 200);
    EXPECT_TRUE(rig.WaitFor([](const Devices& group) {
        return GroupRig::All(group, "paused") && std::all_of(group.begin(), group.end(), [](const Json& d) {
                   return std::abs(d["position_ms"].get<double>() - 2000) <= kOneFrameApart;
               });
    })) << rig.Listing().dump();

    ASSERT_EQ(rig.Console().Post("group/resume", Json::object()).status, 200);
    int again = 0;
    EXPECT_TRUE(rig.WaitFor([&](const Devices& group) {
        again = GroupRig::All(group, "playing") && GroupRig::Spread(group, "offset_ms") < kFrameMs ? again + 1 : 0;
        return again >= 3;
    })) << rig.Listing().dump();

    ASSERT_EQ(rig.Console().Post("group/stop", Json::object()).status, 200);
    EXPECT_TRUE(rig.WaitFor([](const Devices& group) { return GroupRig::All(group, "idle"); })) << rig.Listing().dump();
}

}  // namespace
}  // namespace Quenby::Testing
