// Viewing sessions in every kind of store: a batch sent again is counted once, a session's
// watched time and end stay, and the heat of a time range counts only its seconds.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/HeatGrid.h"
#include "core/StoreFactory.h"
#include "support/server/TempFolder.h"
#include "support/server/TestStores.h"

using namespace QuenbyServer;

namespace {

class ViewingStoreTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string skipReason;
        m_url = TestStores::NewUrl(GetParam(), m_folder, skipReason);
        if (m_url.empty()) {
            GTEST_SKIP() << skipReason;
        }
        m_store = StoreFactory::Open(m_url);
        m_device = m_store->RegisterDevice("imei", "Handheld");
    }

    // A batch of session `id` (one hex digit repeated) of content 3 looking at `yaw` for `count`
    // samples a second apart from `firstSecond`.
    static ViewingReport Batch(char id, std::int64_t firstSample, int firstSecond, int count, double yaw,
                               ViewingEnd end, std::int64_t watchedMs) {
        ViewingReport report;
        report.sessionId = std::string(32, id);
        report.contentId = 3;
        report.startedAt = 1767000000;
        report.watchedMs = watchedMs;
        report.durationMs = 10000;
        report.end = end;
        report.firstSample = firstSample;
        for (int i = 0; i < count; ++i) report.samples.push_back({firstSecond + i + 0.5, yaw, 0});
        return report;
    }

    TempFolder m_folder;
    std::string m_url;
    std::unique_ptr<Store> m_store;
    int m_device = 0;
};

TEST_P(ViewingStoreTest, ABatchSentAgainIsCountedOnce) {
    const ViewingReport first = Batch('a', 0, 0, 4, -90, ViewingEnd::Playing, 4000);
    const ViewingReport last = Batch('a', 4, 4, 2, -90, ViewingEnd::Left, 6000);
    m_store->RecordViewing(m_device, {first});
    m_store->RecordViewing(m_device, {first, last});  // the first answer was lost: both again
    m_store->RecordViewing(m_device, {last});

    const FilmViewing viewing = m_store->ViewingOf(3, 0, 100);
    EXPECT_EQ(viewing.plays, 1);
    EXPECT_DOUBLE_EQ(viewing.meanWatchedShare, 0.6);
    EXPECT_EQ(viewing.heat.Total(), 6);
    EXPECT_EQ(viewing.heat.counts[HeatGrid::CellOf(-90, 0)], 6);
    EXPECT_EQ(m_store->PlaysByContent().at(3).plays, 1);
    EXPECT_EQ(m_store->PlaysByContent().at(3).watchedMs, 6000);
}

TEST_P(ViewingStoreTest, ALateBatchNeitherShrinksTheWatchedTimeNorReopensTheSession) {
    m_store->RecordViewing(m_device, {Batch('b', 0, 0, 0, 0, ViewingEnd::Ended, 10000)});
    m_store->RecordViewing(m_device, {Batch('b', 0, 0, 0, 0, ViewingEnd::Playing, 5000)});
    const FilmViewing viewing = m_store->ViewingOf(3, 0, 100);
    EXPECT_EQ(viewing.plays, 1);
    EXPECT_DOUBLE_EQ(viewing.meanWatchedShare, 1.0);
    EXPECT_DOUBLE_EQ(viewing.completion.back(), 1.0);
}

TEST_P(ViewingStoreTest, TheHeatOfARangeCountsOnlyItsSeconds) {
    m_store->RecordViewing(m_device, {Batch('c', 0, 0, 5, -90, ViewingEnd::Playing, 5000),
                                      Batch('c', 5, 5, 5, 90, ViewingEnd::Ended, 10000)});
    const struct {
        int from, to;
        std::int64_t left, right;
    } ranges[] = {{0, 5, 5, 0}, {5, 10, 0, 5}, {3, 7, 2, 2}, {20, 30, 0, 0}};
    for (const auto& range : ranges) {
        const HeatGrid heat = m_store->ViewingOf(3, range.from, range.to).heat;
        EXPECT_EQ(heat.counts[HeatGrid::CellOf(-90, 0)], range.left) << range.from << "-" << range.to;
        EXPECT_EQ(heat.counts[HeatGrid::CellOf(90, 0)], range.right) << range.from << "-" << range.to;
        EXPECT_EQ(heat.Total(), range.left + range.right);
    }
}

TEST_P(ViewingStoreTest, SessionsOfTwoDevicesWithOneIdAreTwoPlays) {
    const int other = m_store->RegisterDevice("imei-2", "Desktop");
    m_store->RecordViewing(m_device, {Batch('d', 0, 0, 1, 0, ViewingEnd::Left, 1000)});
    m_store->RecordViewing(other, {Batch('d', 0, 0, 1, 0, ViewingEnd::Left, 3000)});
    const FilmViewing viewing = m_store->ViewingOf(3, 0, 100);
    EXPECT_EQ(viewing.plays, 2);
    EXPECT_EQ(viewing.heat.Total(), 2);
    EXPECT_DOUBLE_EQ(viewing.meanWatchedShare, 0.2);
    // Both watched at least 10%, one at least 30%, none 40%.
    EXPECT_DOUBLE_EQ(viewing.completion[1], 1.0);
    EXPECT_DOUBLE_EQ(viewing.completion[3], 0.5);
    EXPECT_DOUBLE_EQ(viewing.completion[4], 0.0);
}

// A player whose answer was slow sends the same batch again while the first is being stored.
TEST_P(ViewingStoreTest, TheSameBatchStoredTwiceAtOnceIsCountedOnce) {
    constexpr int kSessions = 20;
    for (int i = 0; i < kSessions; ++i) {
        ViewingReport batch = Batch('0', 0, 0, 3, 0, ViewingEnd::Left, 3000);
        batch.sessionId = std::string(30, 'f') + static_cast<char>('a' + i / 10) + static_cast<char>('0' + i % 10);
        std::thread other([&] { m_store->RecordViewing(m_device, {batch}); });
        m_store->RecordViewing(m_device, {batch});
        other.join();
    }
    const FilmViewing viewing = m_store->ViewingOf(3, 0, 100);
    EXPECT_EQ(viewing.plays, kSessions);
    EXPECT_EQ(viewing.heat.Total(), 3 * kSessions);
}

INSTANTIATE_TEST_SUITE_P(Stores, ViewingStoreTest, testing::ValuesIn(TestStores::Kinds()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(HeatGridTest, CellsFollowTheEquirectangularFrame) {
    const struct {
        double yaw, pitch;
        int row, column;
    } cases[] = {
        {0, 0, 9, 18},      // ahead: the frame's middle
        {-0.1, 0, 9, 17},   // a little left of ahead
        {-180, 0, 9, 0},    // behind, at the left edge
        {180, 0, 9, 0},     // behind, the same meridian
        {179.9, 0, 9, 35},  // just short of behind, on the right
        {90, 90, 0, 27},    // straight up: the top row
        {-90, -90, 17, 9},  // straight down: the bottom row
        {540, 10, 8, 0},    // a turn and a half
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeatGrid::CellOf(c.yaw, c.pitch), c.row * HeatGrid::kColumns + c.column) << c.yaw << " " << c.pitch;
    }
}

}  // namespace
