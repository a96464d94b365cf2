// The pace that keeps a film in step with its group: an offset is closed by a bounded change of speed,
// the frame steps of a reported position do not make it hunt, and only a large gap makes it seek.

#include <gtest/gtest.h>

#include <cmath>

#include "playback/GroupPace.h"

namespace Quenby::Testing {
namespace {

TEST(GroupPace, SpeedLeansAgainstTheOffsetWithinItsBound) {
    const struct {
        double offsetMs;
        double lowest, highest;
    } cases[] = {
        {0, 1, 1},
        {20, 0.975, 0.985},   // ahead of the group: slower
        {-20, 1.015, 1.025},  // behind it: faster
        {400, 1 - GroupPace::kMaxTrim, 1 - GroupPace::kMaxTrim},
        {-999, 1 + GroupPace::kMaxTrim, 1 + GroupPace::kMaxTrim},
    };
    for (const auto& c : cases) {
        GroupPace pace;
        const GroupPace::Advice advice = pace.Next(c.offsetMs);
        EXPECT_FALSE(advice.seek) << c.offsetMs;
        EXPECT_GE(advice.speed, c.lowest - 1e-9) << c.offsetMs;
        EXPECT_LE(advice.speed, c.highest + 1e-9) << c.offsetMs;
    }
}

TEST(GroupPace, OnlyALargeGapSeeks) {
    for (double lag : {GroupPace::kJumpMs + 1, -GroupPace::kJumpMs - 1, 60000.0}) {
        GroupPace pace;
        pace.Next(10);
        const GroupPace::Advice advice = pace.Next(lag);
        EXPECT_TRUE(advice.seek) << lag;
        EXPECT_EQ(advice.speed, 1) << lag;
        EXPECT_EQ(pace.Offset(), 0) << "a seek starts the smoothing anew";
    }
}

// A film 30 ms ahead of its group, its position reported in 33 ms frame steps and read 60 times a
// second, converges on the group when its speed acts on it, without overshooting by a frame.
TEST(GroupPace, ClosesAnOffsetOfReportedFrameSteps) {
    GroupPace pace;
    double offset = 30;  // ms ahead of the group
    double worst = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        const double target = frame * 1000.0 / 60;
        const double shownFrame = std::floor((target + offset) / (1000.0 / 30)) * (1000.0 / 30);
        const GroupPace::Advice advice = pace.Next(shownFrame - target);
        ASSERT_FALSE(advice.seek);
        offset += (advice.speed - 1) * 1000.0 / 60;
        if (frame > 60 * 5) worst = std::max(worst, std::abs(offset - 1000.0 / 60));
    }
    // The reported position trails the true one by half a frame on average, so the pace holds the
    // film half a frame ahead: what it keeps equal between players is that half frame.
    EXPECT_LT(worst, 4) << "ms from half a frame ahead";
}

}  // namespace
}  // namespace Quenby::Testing
