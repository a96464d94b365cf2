// The back-off of a server that does not answer: waits that double up to the longest, each drawn
// between half and all of it, and an end after the last try.

#include <gmock/gmock.h>

#include <set>

#include "net/RetryBackoff.h"

namespace Quenby::Testing {
namespace {

TEST(RetryBackoff, WaitsDoubleUpToTheLongestWithJitterAndEndAfterTheLastTry) {
    struct Case {
        RetryPlan plan;
        std::vector<float> full;  // the undrawn wait of each try
    };
    const Case cases[] = {
        {{2, 60, 7}, {2, 4, 8, 16, 32, 60, 60}},
        {{1, 3, 4}, {1, 2, 3, 3}},
        {{5, 5, 2}, {5, 5}},
        {{2, 60, 0}, {}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(::testing::Message() << c.plan.tries << " tries, seed " << seed);
            RetryBackoff backoff(c.plan, seed);
            for (float full : c.full) {
                std::optional<float> wait = backoff.Next();
                ASSERT_TRUE(wait);
                EXPECT_GE(*wait, full / 2);
                EXPECT_LE(*wait, full);
            }
            EXPECT_FALSE(backoff.Next());
            EXPECT_EQ(backoff.Tried(), c.plan.tries);
            backoff.Restart();
            EXPECT_EQ(backoff.Next().has_value(), c.plan.tries > 0);
        }
    }
}

// Players that lost the same server at the same moment ask it again at different moments.
TEST(RetryBackoff, BackOffsOfDifferentPlayersSpreadTheirTries) {
    std::set<float> firstWaits;
    for (int player = 0; player < 50; ++player) firstWaits.insert(*RetryBackoff().Next());
    EXPECT_GT(firstWaits.size(), 40u);
    EXPECT_GE(*firstWaits.begin(), 1.0f);
    EXPECT_LE(*firstWaits.rbegin(), 2.0f);
}

}  // namespace
}  // namespace Quenby::Testing
