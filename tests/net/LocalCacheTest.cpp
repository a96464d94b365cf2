// The naming rules of the local cache and the addresses the system fetches.

#include <gtest/gtest.h>

#include "net/FetchPolicy.h"
#include "net/LocalCache.h"

namespace Quenby::Testing {
namespace {

TEST(LocalCache, LocalFileUrl) {
    EXPECT_EQ(LocalCache::LocalFileUrl("/data/x/Catalog.json"), "file:///data/x/Catalog.json");
    EXPECT_EQ(LocalCache::LocalFileUrl("data/x.json"), "file:///data/x.json");
    EXPECT_EQ(LocalCache::LocalFileUrl("/a b/c.jpg"), "file:///a b/c.jpg");
    EXPECT_EQ(LocalCache::LocalFileUrl("/films#1?/100%/data/x.json"), "file:///films%231%3F/100%25/data/x.json");
}

// The address of a file of the cache names that file, whatever the folder's name holds.
TEST(LocalCache, LocalFileUrlsOfTheCacheAreFetched) {
    for (const std::string root : {"/home/u/films#1/data/", "/home/u/what?/data/", "/home/u/100%25/data/",
                                   "/home/u/%2e%2e/data/", "/home/u/a b/data/"})
        EXPECT_FALSE(FetchPolicy::Refusal(LocalCache::LocalFileUrl(root + "Catalog.json"), root)) << root;
}

TEST(LocalCache, ContentPrefixAndVideoNames) {
    EXPECT_EQ(LocalCache::ContentPrefix("La casa blu", 42), "_La_casa_blu_42_");
    EXPECT_EQ(LocalCache::ContentPrefix("a  b", 7), "_a__b_7_");
    EXPECT_EQ(LocalCache::ContentPrefix("Rock & Roll?", 1), "_Rock___Roll__1_");
    EXPECT_EQ(LocalCache::LocalVideoName(true, "La casa blu", 42, "film(1).mp4"), "_La_casa_blu_42_film_1_.mp4");
    EXPECT_EQ(LocalCache::LocalVideoName(false, "La casa blu", 42, "film(1).mp4"), "film_1_.mp4");
    // A version the server adds to the address is no part of the name.
    EXPECT_EQ(LocalCache::LocalVideoName(true, "La casa blu", 42, "film.mp4?v=2a-6b.1-9"), "_La_casa_blu_42_film.mp4");
    // Alone, a name that is no file of the folder is made one.
    EXPECT_EQ(LocalCache::LocalVideoName(false, "x", 1, ".."), "_..");
    EXPECT_EQ(LocalCache::LocalVideoName(false, "x", 1, "."), "_.");
    EXPECT_EQ(LocalCache::LocalVideoName(false, "x", 1, ""), "_");
    EXPECT_EQ(LocalCache::LocalVideoName(true, "x", 1, ".."), "_x_1_..");
}

TEST(LocalCache, RecordFileNamesMustStayInTheCacheFolder) {
    for (const char* name : {"thumb.jpg", "a b(1).png", "..jpg", "x..y"})
        EXPECT_TRUE(LocalCache::AcceptsRecordFileName(name)) << name;
    for (const char* name : {"../thumb.jpg", "poster/x.jpg", "..", ".", "", "a\\b.jpg", "/etc/passwd"})
        EXPECT_FALSE(LocalCache::AcceptsRecordFileName(name)) << name;
}

TEST(FetchPolicy, WebAddressesAndFilesOfTheCacheOnly) {
    const std::string root = "/home/u/.local/share/quenby/data/";
    struct Case {
        std::string url;
        bool fetched;
    };
    for (const Case& c : {Case{"https://cdn.example/t.jpg", true},
                          Case{"http://cdn.example/t.jpg", true},
                          Case{"HTTPS://cdn.example/t.jpg", true},
                          Case{"file://" + root + "t.jpg", true},
                          Case{"file://" + root + "poster/p.jpg", true},
                          Case{"file://" + root + "a b.jpg", true},
                          Case{"file:///etc/passwd", false},
                          Case{"file://" + root + "../settings.json", false},
                          Case{"file://" + root + "%2e%2e/settings.json", false},
                          Case{"file://" + root.substr(0, root.size() - 1), false},
                          Case{"file://" + root, false},
                          Case{"file://" + root + "poster/..", false},
                          Case{"file:///home/u/.local/share/quenby/database/x", false},
                          Case{"file:///etc/passwd#/../.." + root + "t.jpg", false},
                          Case{"file:///etc/passwd?/../.." + root + "t.jpg", false},
                          Case{"file://" + root + "t.jpg?v=2", true},
                          Case{"file://localhost" + root + "t.jpg", false},
                          Case{"ftp://cdn.example/t.jpg", false},
                          Case{"javascript:alert(1)", false},
                          Case{"/etc/passwd", false},
                          Case{"", false}})
        EXPECT_EQ(!FetchPolicy::Refusal(c.url, root), c.fetched) << c.url;
    EXPECT_TRUE(FetchPolicy::Refusal("file://" + root + "t.jpg", ""));
}

}  // namespace
}  // namespace Quenby::Testing
