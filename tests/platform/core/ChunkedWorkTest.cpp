// Work on indices shared with worker threads: each index done exactly once, and done by the time
// the caller's wait for it returns, whatever the count against the chunks; a caller that stops
// part way leaves the workers to stop and join.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/ChunkedWork.h"

namespace Quenby::Platform {
namespace {

constexpr std::size_t kChunk = ChunkedWork::kChunk;

TEST(ChunkedWorkTest, EachIndexIsDoneOnceAndBeforeItsWaitReturns) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 40 * kChunk + 7}) {
        std::vector<std::atomic<int>> times(count);
        std::vector<std::thread::id> by(count);
        ChunkedWork work(count, [&](std::size_t i) {
            by[i] = std::this_thread::get_id();
            ++times[i];
        });
        EXPECT_EQ(work.Workers() > 0, count > kChunk && std::thread::hardware_concurrency() > 1) << count;
        for (std::size_t i = 0; i < count; ++i) {
            work.WaitFor(i);
            ASSERT_EQ(times[i].load(), 1) << "index " << i << " of " << count;
            ASSERT_NE(by[i], std::thread::id()) << "index " << i << " of " << count;
        }
    }
}

TEST(ChunkedWorkTest, ACallerThatStopsPartWayLetsTheWorkersGo) {
    const std::size_t count = 100 * kChunk;
    std::atomic<std::size_t> done = 0;
    {
        ChunkedWork work(count, [&](std::size_t) { ++done; });
        work.WaitFor(0);
    }
    // The workers went at most their chunks ahead of the caller's first chunk.
    EXPECT_LE(done.load(),
              (1 + ChunkedWork::kMaxWorkers * ChunkedWork::kAheadPerWorker + ChunkedWork::kMaxWorkers) * kChunk);
}

}  // namespace
}  // namespace Quenby::Platform
