// The store contract, run against every kind of store.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>
#include <optional>

#include "core/StoreFactory.h"
#include "support/server/TempFolder.h"
#include "support/server/TestStores.h"

using namespace QuenbyServer;

namespace {

RatingSummary Summary(std::initializer_list<std::pair<int, int>> votesPerStars) {
    RatingSummary summary;
    for (const auto& [stars, votes] : votesPerStars) {
        summary.Add(stars, votes);
    }
    return summary;
}

class StoreTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string skipReason;
        m_url = TestStores::NewUrl(GetParam(), m_folder, skipReason);
        if (m_url.empty()) {
            GTEST_SKIP() << skipReason;
        }
        m_store = StoreFactory::Open(m_url);
    }

    TempFolder m_folder;
    std::string m_url;
    std::unique_ptr<Store> m_store;
};

TEST_P(StoreTest, RegistrationGivesOneIdPerImeiAndKeepsTheLatestName) {
    const int first = m_store->RegisterDevice("imei-1", "Handheld+di+Pixel");
    const int second = m_store->RegisterDevice("imei-2", "Desktop+di+PC");
    EXPECT_NE(first, second);
    EXPECT_EQ(m_store->RegisterDevice("imei-1", "Handheld+di+Pixel+8"), first);
    EXPECT_TRUE(m_store->HasDevice(first));
    EXPECT_FALSE(m_store->HasDevice(second + first + 100));
    EXPECT_EQ(TestStores::Snapshot(m_url), std::to_string(first) + "|imei-1|Handheld+di+Pixel+8|\n" +
                                               std::to_string(second) + "|imei-2|Desktop+di+PC|\n--\n--\n");
}

// Each step is one vote; the summary it returns must be the content's summary after that vote.
struct VoteStep {
    const char* what;
    int device;  // 0 or 1: index into the two registered devices
    int contentId;
    int stars;
    RatingSummary expected;
};

TEST_P(StoreTest, VotesReplaceAndWithdrawOneDevicesVote) {
    const int devices[] = {m_store->RegisterDevice("a", "A"), m_store->RegisterDevice("b", "B")};
    const VoteStep steps[] = {
        {"first vote", 0, 7, 4, Summary({{4, 1}})},
        {"second device", 1, 7, 5, Summary({{4, 1}, {5, 1}})},
        {"new vote replaces the old", 0, 7, 2, Summary({{2, 1}, {5, 1}})},
        {"same vote again changes nothing", 0, 7, 2, Summary({{2, 1}, {5, 1}})},
        {"other content stands apart", 0, 8, 1, Summary({{1, 1}})},
        {"withdrawal", 1, 7, 0, Summary({{2, 1}})},
        {"withdrawing a missing vote", 1, 7, 0, Summary({{2, 1}})},
    };
    for (const VoteStep& step : steps) {
        EXPECT_EQ(m_store->CastVote(devices[step.device], step.contentId, step.stars), step.expected) << step.what;
    }
    EXPECT_EQ(m_store->DeviceVotes(devices[0]), (std::vector<StoredVote>{{7, 2}, {8, 1}}));
    EXPECT_TRUE(m_store->DeviceVotes(devices[1]).empty());
    const std::map<int, RatingSummary> expected{{7, Summary({{2, 1}})}, {8, Summary({{1, 1}})}};
    EXPECT_EQ(m_store->Summaries(), expected);
    EXPECT_EQ(TestStores::Recount(m_url), expected);
}

TEST_P(StoreTest, RefusesVotesOfUnknownDevicesAndOutOfRangeStars) {
    const int device = m_store->RegisterDevice("a", "A");
    const std::string before = TestStores::Snapshot(m_url);
    EXPECT_ANY_THROW(m_store->CastVote(device + 1000, 7, 3));
    EXPECT_ANY_THROW(m_store->CastVote(device, 7, 6));
    EXPECT_ANY_THROW(m_store->CastVote(device, 7, -2));
    EXPECT_EQ(TestStores::Snapshot(m_url), before);
}

// Votes that reach the store's writer together are written as one batch: each still gets its own
// outcome, the content's summary just after it in the order cast, and a refused vote leaves the
// rest of its batch standing.
TEST_P(StoreTest, VotesWrittenInOneBatchEachGetTheirOwnOutcome) {
    const int devices[] = {m_store->RegisterDevice("a", "A"), m_store->RegisterDevice("b", "B")};
    const int unknown = devices[0] + devices[1] + 100;
    struct Step {
        const char* what;
        int device;  // 0 or 1: index into the devices; 2: a device never registered
        int contentId;
        int stars;
        std::optional<RatingSummary> expected;  // none: refused
        bool unknownDevice;
    };
    const Step steps[] = {
        {"replaces the vote of the batch before", 0, 7, 4, Summary({{4, 1}}), false},
        {"second device", 1, 7, 5, Summary({{4, 1}, {5, 1}}), false},
        {"replaced again in the same batch", 0, 7, 2, Summary({{2, 1}, {5, 1}}), false},
        {"device not registered", 2, 7, 3, std::nullopt, true},
        {"other content", 1, 8, 1, Summary({{1, 1}}), false},
        {"stars out of range", 0, 7, 6, std::nullopt, false},
        {"withdrawal", 1, 7, 0, Summary({{2, 1}}), false},
        {"other content again", 0, 8, 5, Summary({{1, 1}, {5, 1}}), false},
    };
    // The first vote's answer holds the writer until every step is queued behind it.
    std::promise<void> allQueued;
    std::shared_future<void> queued = allQueued.get_future().share();
    std::promise<VoteOutcome> first;
    m_store->CastVoteThen(devices[0], 7, 1, [&first, queued](const VoteOutcome& outcome) {
        first.set_value(outcome);
        queued.wait();
    });
    std::vector<std::promise<VoteOutcome>> outcomes(std::size(steps));
    for (std::size_t index = 0; index < std::size(steps); ++index) {
        const Step& step = steps[index];
        m_store->CastVoteThen(step.device == 2 ? unknown : devices[step.device], step.contentId, step.stars,
                              [&outcomes, index](const VoteOutcome& outcome) { outcomes[index].set_value(outcome); });
    }
    allQueued.set_value();
    EXPECT_EQ(first.get_future().get().summary, Summary({{1, 1}}));
    for (std::size_t index = 0; index < std::size(steps); ++index) {
        const VoteOutcome outcome = outcomes[index].get_future().get();
        EXPECT_EQ(outcome.summary, steps[index].expected) << steps[index].what << ": " << outcome.failure;
        EXPECT_EQ(outcome.unknownDevice, steps[index].unknownDevice) << steps[index].what;
        EXPECT_EQ(outcome.failure.empty(), steps[index].expected.has_value()) << steps[index].what;
    }
    const std::map<int, RatingSummary> expected{{7, Summary({{2, 1}})}, {8, Summary({{1, 1}, {5, 1}})}};
    EXPECT_EQ(m_store->Summaries(), expected);
    EXPECT_EQ(TestStores::Recount(m_url), expected);
}

TEST_P(StoreTest, ReopeningKeepsEverything) {
    const int device = m_store->RegisterDevice("a", "A");
    m_store->CastVote(device, 3, 5);
    m_store.reset();

    const auto reopened = StoreFactory::Open(m_url);
    EXPECT_EQ(reopened->RegisterDevice("a", "A"), device);
    EXPECT_EQ(reopened->DeviceVotes(device), (std::vector<StoredVote>{{3, 5}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::ValuesIn(TestStores::Kinds()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SqliteStoreTest, UsesWalModeAndCreatesItsFile) {
    TempFolder folder;
    const auto file = folder.Path() / "new.db";
    StoreFactory::Open("sqlite:" + file.string());
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream header(file, std::ios::binary);
    char bytes[20] = {};
    header.read(bytes, sizeof bytes);
    // Bytes 18 and 19 of an SQLite file are its write and read format versions: 2 means WAL.
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes[19], 2);
}

TEST(StoreFactoryTest, RefusesUnknownUrlsWithoutShowingPasswords) {
    for (const std::string url : {"mysql://user:hunter2@host/db", "sqlite:", "file.db"}) {
        try {
            StoreFactory::Open(url);
            ADD_FAILURE() << url << " was accepted";
        } catch (const std::exception& failure) {
            EXPECT_EQ(std::string(failure.what()).find("hunter2"), std::string::npos) << failure.what();
        }
    }
}

struct RedactionCase {
    const char* url;
    const char* redacted;
};

TEST(StoreFactoryTest, RedactsPasswords) {
    const RedactionCase cases[] = {
        {"postgresql://quenby:s3cret@db.example/quenby", "postgresql://quenby:***@db.example/quenby"},
        {"postgres://quenby@db.example:5433/quenby", "postgres://quenby@db.example:5433/quenby"},
        {"postgresql://u:p%40ss@host/db?sslmode=require", "postgresql://u:***@host/db?sslmode=require"},
        {"postgresql:///db?host=/tmp/x&password=s3cret&user=u", "postgresql:///db?host=/tmp/x&password=***&user=u"},
        {"sqlite:/var/lib/quenby/store.db", "sqlite:/var/lib/quenby/store.db"},
    };
    for (const RedactionCase& testCase : cases) {
        EXPECT_EQ(StoreFactory::Redacted(testCase.url), testCase.redacted);
    }
}

}  // namespace
