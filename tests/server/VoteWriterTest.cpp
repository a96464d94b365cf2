/*
 * Drives a VoteWriter whose commit step is a function supplied by each test. Votes go in through
 * Submit with a callback, the commit function receives them in batches and sets a summary or a
 * failure on each, and the callback hands the outcome back through a promise. An exception from
 * the commit function stands for a commit that failed as a whole, and must reach each voter of the
 * batch as its failure text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/VoteWriter.h"

using namespace QuenbyServer;

namespace {

// The outcome of one vote, once the writer has given it.
VoteOutcome Cast(VoteWriter& writer, int deviceId, int contentId, int stars) {
    // The callback refers to this local promise, and get() blocks until the callback has set it.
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
    // The start value -1 matches neither result, so a slot never written fails the check. Each
    // thread writes its own element, so no lock is needed.
    std::vector<int> outcomes(20, -1);  // the summary's total, 0 for a failure
    for (int index = 0; index < 20; ++index) {
        voters.emplace_back([&, index] {
            // Even votes go to content 13 and odd ones to content 1: vote 7 gives content 1 three
            // stars.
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
        // Thrown after the summaries are set, so the outcome must drop them.
        throw std::runtime_error("disk full");
    });
    const VoteOutcome outcome = Cast(writer, 1, 1, 3);
    EXPECT_FALSE(outcome.summary);
    EXPECT_EQ(outcome.failure, "disk full");
}

TEST(VoteWriterTest, AFailedCommitOfManyVotesAnswersEachWithTheFailure) {
    // The first batch holds the writer until every vote is queued, so that the votes left make
    // one batch together; every commit fails.
    std::promise<void> othersQueued;
    std::shared_future<void> queued = othersQueued.get_future().share();
    std::vector<std::size_t> batchSizes;
    VoteWriter writer([&](std::vector<BatchedVote>& votes) {
        // No size is recorded until the first commit has waited, so an empty list marks that
        // commit.
        if (batchSizes.empty()) {
            queued.wait();
        }
        batchSizes.push_back(votes.size());
        for (BatchedVote& vote : votes) {
            vote.summary = OneVote(vote.stars);
        }
        throw std::runtime_error("I/O error");
    });
    constexpr int kVotes = 12;
    std::vector<std::promise<VoteOutcome>> outcomes(kVotes);
    for (int index = 0; index < kVotes; ++index) {
        writer.Submit(index, 1, 4, [&outcomes, index](const VoteOutcome& done) { outcomes[index].set_value(done); });
    }
    othersQueued.set_value();
    for (int index = 0; index < kVotes; ++index) {
        const VoteOutcome outcome = outcomes[index].get_future().get();
        EXPECT_FALSE(outcome.summary) << "vote " << index << " answered as stored";
        EXPECT_EQ(outcome.failure, "I/O error") << "vote " << index;
    }
    // How many votes the first batch takes depends on timing, so only the largest size is checked.
    // The outcomes read above come after the writer's last push.
    EXPECT_GT(*std::max_element(batchSizes.begin(), batchSizes.end()), 1U) << "no batch held more than one vote";
}

}  // namespace
