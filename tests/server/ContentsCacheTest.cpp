/*
 * Checks a cache that keeps one built text per filter and builds it anew when a caller asks for a
 * newer version. Each test passes Get a build function that counts its runs, so the count tells
 * whether a text was kept or made again. The cases cover newer and older versions, threads asking
 * at once, the bound on kept filters and a build that throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ContentsCache.h"

using QuenbyServer::ContentsCache;

namespace {

// A build that counts its calls and names the filter and version it was made for.
struct CountingBuild {
    // Atomic because a cache that failed to share its build would run it on several threads at
    // once.
    std::atomic<int> calls{0};

    // Making a build does not count, only running it does. The filter and version are copied, but
    // the counter is reached through this object, which must outlive the build.
    ContentsCache::Build For(const std::string& filter, std::uint64_t version) {
        return [this, filter, version] {
            ++calls;
            return filter + "@" + std::to_string(version);
        };
    }
};

TEST(ContentsCacheTest, BuildsOncePerFilterAndVersion) {
    ContentsCache cache;
    CountingBuild build;
    struct Step {
        const char* filter;
        std::uint64_t version;
        const char* text;
        int callsAfter;
    };
    const Step steps[] = {
        {"152", 0, "152@0", 1},
        {"152", 0, "152@0", 1},              // kept
        {"152,#live", 0, "152,#live@0", 2},  // another filter
        {"152", 1, "152@1", 3},              // a vote: built anew
        {"152", 0, "152@1", 3},              // a reader that read the version before the vote: the newer text
        {"152,#live", 1, "152,#live@1", 4},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(*cache.Get(step.filter, step.version, build.For(step.filter, step.version)), step.text)
            << step.filter << "@" << step.version;
        EXPECT_EQ(build.calls, step.callsAfter) << step.filter << "@" << step.version;
    }
}

TEST(ContentsCacheTest, ManyAskingAtOnceShareOneBuild) {
    ContentsCache cache;
    CountingBuild build;
    std::vector<ContentsCache::Text> texts(16);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        // The index is copied because the loop goes on changing it. The vector already has its
        // full size, so each thread writes to an element of its own.
        threads.emplace_back([&, index] { texts[index] = cache.Get("152", 7, build.For("152", 7)); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(build.calls, 1);
    for (const ContentsCache::Text& text : texts) {
        // Compares the pointers: all callers must hold the same text, not equal copies.
        EXPECT_EQ(text.get(), texts.front().get());
    }
}

TEST(ContentsCacheTest, KeepsOnlyTheMostRecentlyUsedFilters) {
    ContentsCache cache(2);
    CountingBuild build;
    for (const char* filter : {"a", "b", "a", "c"}) {
        cache.Get(filter, 0, build.For(filter, 0));
    }
    // The second "a" is a hit, so four calls make three builds, and it leaves "b" as the oldest
    // when "c" needs room.
    EXPECT_EQ(build.calls, 3);
    cache.Get("a", 0, build.For("a", 0));
    EXPECT_EQ(build.calls, 3);
    cache.Get("b", 0, build.For("b", 0));  // "b" was the least recently used when "c" came
    EXPECT_EQ(build.calls, 4);
}

TEST(ContentsCacheTest, AFailedBuildIsNotKept) {
    ContentsCache cache;
    EXPECT_THROW(cache.Get("152", 0, []() -> std::string { throw std::runtime_error("store down"); }),
                 std::runtime_error);
    CountingBuild build;
    EXPECT_EQ(*cache.Get("152", 0, build.For("152", 0)), "152@0");
    EXPECT_EQ(build.calls, 1);
}

}  // namespace
