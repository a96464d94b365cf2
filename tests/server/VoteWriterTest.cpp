#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/VoteWriter.h"

using namespace QuenbyServer;

namespace {

// The outcome of one vote, once the writer has given it.
VoteOutcome Cast(VoteWriter& writer, int deviceId, int contentId, int stars) {
    std::promise<VoteOutcome> outcome;
    writer.Submit(deviceId, contentId, stars, [&outcome](const VoteOutcome& done) { outcome.set_value(done); });
    return outcome.get_future().get();
}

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
            const VoteOutcome outcome = Cast(writer, index, index % 2 == 0 ? 13 : 1, index % 5 + 1);
            outcomes[index] = outcome.summary ? outcome.summary->Total() : 0;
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
    const VoteOutcome outcome = Cast(writer, 1, 1, 3);
    EXPECT_FALSE(outcome.summary);
    EXPECT_EQ(outcome.failure, "disk full");
}

}  // namespace
