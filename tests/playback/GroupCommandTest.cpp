// The commands of group viewing as they come from the broker: what is taken, what is refused, and
// where the group's film is at a given moment.

#include <gtest/gtest.h>

#include <string>

#include "playback/GroupCommand.h"

namespace Quenby::Testing {
namespace {

// Feeds broker payloads to GroupCommand::Parse and checks either the fields it fills in or the
// reason it gives for a refusal. Parse gets the current time as an argument, so the tests hand it
// one fixed instant and build start times as distances from it; no real clock takes part. A
// command answers TargetMs, which derives the film position from the start time, the position and
// the playing flag.
constexpr std::int64_t kNow = 1'800'000'000'000;

TEST(GroupCommand, TakesEachCommand) {
    const std::string at = std::to_string(kNow + 4000);
    std::string why;
    const auto play =
        GroupCommand::Parse(R"({"command":"play","content":5,"position_ms":0,"at":)" + at + "}", kNow, why);
    ASSERT_TRUE(play) << why;
    EXPECT_EQ(play->kind, GroupCommand::Kind::Play);
    EXPECT_EQ(play->content, 5);
    EXPECT_EQ(play->atMs, kNow + 4000);
    EXPECT_TRUE(play->playing);

    // A pause needs neither "at" nor "playing": its kind alone makes the command a halted one.
    const auto pause = GroupCommand::Parse(R"({"command":"pause","position_ms":12500})", kNow, why);
    ASSERT_TRUE(pause) << why;
    EXPECT_EQ(pause->kind, GroupCommand::Kind::Pause);
    EXPECT_FALSE(pause->playing);

    // A seek can leave the film running or halted, so its payload has to say which.
    const auto seek =
        GroupCommand::Parse(R"({"command":"seek","position_ms":3000,"playing":false,"at":)" + at + "}", kNow, why);
    ASSERT_TRUE(seek) << why;
    EXPECT_EQ(seek->positionMs, 3000);
    EXPECT_FALSE(seek->playing);

    EXPECT_TRUE(GroupCommand::Parse(R"({"command":"stop"})", kNow, why)) << why;
}

TEST(GroupCommand, RefusesWhatIsNoCommand) {
    const std::string soon = std::to_string(kNow + 1000);
    // Both times lie one millisecond outside the allowed gap and are taken from the constant, so
    // they stay just outside if that limit changes.
    const std::string farAhead = std::to_string(kNow + GroupCommand::kMaxClockGapMs + 1);
    const std::string longAgo = std::to_string(kNow - GroupCommand::kMaxClockGapMs - 1);
    // Each row needs only a piece of the reason. 1e30 is whole in value yet counts as no whole
    // number, while -1 is one and fails on its range.
    const struct {
        std::string payload;
        std::string why;
    } cases[] = {
        {"", "not JSON"},
        {"play 5", "not JSON"},
        {std::string(200, '[') + std::string(200, ']'), "nested"},
        {R"(["play"])", "not a JSON object"},
        {R"({"command":5})", "no text \"command\""},
        {R"({"command":"rewind"})", "unknown command \"rewind\""},
        {R"({"command":"play","position_ms":0,"at":)" + soon + "}", "no whole number \"content\""},
        {R"({"command":"play","content":"5","position_ms":0,"at":)" + soon + "}", "no whole number \"content\""},
        {R"({"command":"play","content":-1,"position_ms":0,"at":)" + soon + "}", "\"content\" -1 is outside"},
        {R"({"command":"play","content":5,"position_ms":0.5,"at":)" + soon + "}", "no whole number \"position_ms\""},
        {R"({"command":"play","content":5,"position_ms":0,"at":)" + farAhead + "}", "\"at\""},
        {R"({"command":"play","content":5,"position_ms":0,"at":)" + longAgo + "}", "\"at\""},
        {R"({"command":"pause","position_ms":-20})", "\"position_ms\" -20 is outside"},
        {R"({"command":"pause","position_ms":1e30})", "no whole number \"position_ms\""},
        {R"({"command":"seek","position_ms":0,"at":)" + soon + "}", "\"playing\""},
        {R"({"command":"seek","position_ms":0,"playing":1,"at":)" + soon + "}", "\"playing\""},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(GroupCommand::Parse(c.payload, kNow, why)) << c.payload;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.payload << ": " << why;
    }
}

TEST(GroupCommand, TargetRunsFromTheStartOnly) {
    GroupCommand command;
    command.positionMs = 2000;
    command.atMs = kNow;
    command.playing = true;
    EXPECT_EQ(command.TargetMs(kNow - 500), 2000);  // held until the start
    // 1500 ms after the start: 2000 + 1500 = 3500.
    EXPECT_EQ(command.TargetMs(kNow + 1500), 3500);
    command.playing = false;
    EXPECT_EQ(command.TargetMs(kNow + 1500), 2000);  // paused
}

}  // namespace
}  // namespace Quenby::Testing
