#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "core/VoteWriter.h"

using namespace QuenbyServer;

namespace {

RatingSummary OneVote(int stars) {
    RatingSummary summary;
    summary.Add(stars, 1);
    return summary;
}

TEST(VoteWriterTest, EachVoteGetsItsOwnOutcome) {
    // Votes for content 13 fail alone; the others stand.
    VoteWriter writer([](std::vector<BatchedVote>& votes) {
        for (BatchedVote& vote : votes) {
            if (vote.contentId == 13) {
                vote.failure = "content 13 refused";
            } else {
                vote.summary = OneVote(vote.stars);
            }
        }
    });
    std::vector<std::thread> voters;
    std::vector<int> outcomes(20, -1);  // the summary's total, 0 for a failure
    for (int index = 0; index < 20; ++index) {
        voters.emplace_back([&, index] {
            try {
                outcomes[index] = writer.Cast(index, index % 2 == 0 ? 13 : 1, index % 5 + 1).Total();
            } catch (const std::runtime_error&) {
                outcomes[index] = 0;
            }
        });
    }
    for (std::thread& voter : voters) {
        voter.join();
    }
    for (int index = 0; index < 20; ++index) {
        EXPECT_EQ(outcomes[index], index % 2 == 0 ? 0 : 1) << "vote " << index;
    }
}

TEST(VoteWriterTest, AFailedCommitFailsEveryVoteOfTheBatch) {
    VoteWriter writer([](std::vector<BatchedVote>& votes) {
        for (BatchedVote& vote : votes) {
            vote.summary = OneVote(vote.stars);
        }
        throw std::runtime_error("disk full");
    });
    EXPECT_THROW(writer.Cast(1, 1, 3), std::runtime_error);
}

}  // namespace
