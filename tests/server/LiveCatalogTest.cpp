// The catalog taken again from a changed catalog.json: a good file swapped in whole, a bad one
// refused with the old catalog kept, and a running server's answers following the change.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/CatalogWatcher.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"

using namespace QuenbyServer;

namespace {

// Rewrites catalog.json with only the contents whose ids `keep` lists, with a later file time.
void KeepOnly(const TestContent& content, const std::vector<int>& keep) {
    const auto file = content.Dir() / "catalog.json";
    nlohmann::json document = nlohmann::json::parse(std::ifstream(file));
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& item : document["contents"]) {
        if (std::find(keep.begin(), keep.end(), item["id"].get<int>()) != keep.end()) {
            kept.push_back(item);
        }
    }
    document["contents"] = kept;
    const auto before = std::filesystem::last_write_time(file);
    std::ofstream(file, std::ios::trunc) << document.dump();
    // The change must show in the file's time even on a coarse clock.
    std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
}

TEST(LiveCatalog, SwapsInAGoodFileAndKeepsTheOldOneForABadFile) {
    TestContent content;
    const MediaLibrary media(content.Dir() / "media");
    LiveCatalog catalog(content.Dir() / "catalog.json", media);
    const LiveCatalog::Snapshot first = catalog.Current();
    const std::size_t all = first.catalog->Size();
    ASSERT_GT(all, 1U);
    EXPECT_FALSE(catalog.ReloadIfChanged()) << "unchanged";

    KeepOnly(content, {1});
    EXPECT_TRUE(catalog.ReloadIfChanged());
    const LiveCatalog::Snapshot second = catalog.Current();
    EXPECT_EQ(second.catalog->Size(), 1U);
    EXPECT_GT(second.generation, first.generation);
    EXPECT_EQ(first.catalog->Size(), all) << "a snapshot in use is not changed by a swap";

    const std::string bad[] = {"{", R"({"contents": [{"id": 1}]})"};
    for (const std::string& text : bad) {
        const auto file = content.Dir() / "catalog.json";
        const auto before = std::filesystem::last_write_time(file);
        std::ofstream(file, std::ios::trunc) << text;
        std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
        EXPECT_FALSE(catalog.ReloadIfChanged()) << text;
        EXPECT_EQ(catalog.Current().catalog, second.catalog) << text;
        EXPECT_EQ(catalog.Current().generation, second.generation) << text;
    }
}

// A catalog replaced by a rename with the same length and time (a coarse clock, a shared folder)
// is still taken: the new file is a new inode.
TEST(LiveCatalog, TakesAReplacedFileOfTheSameSizeAndTime) {
    TestContent content;
    const MediaLibrary media(content.Dir() / "media");
    LiveCatalog catalog(content.Dir() / "catalog.json", media);
    const auto file = content.Dir() / "catalog.json";
    std::ifstream stream(file);
    std::string text(std::istreambuf_iterator<char>(stream), {});
    text.replace(text.find("Night Train"), 11, "Night Tram!");
    const auto time = std::filesystem::last_write_time(file);
    const auto replacement = content.Dir() / "replacement.json";
    std::ofstream(replacement) << text;
    std::filesystem::last_write_time(replacement, time);
    std::filesystem::rename(replacement, file);
    ASSERT_EQ(std::filesystem::last_write_time(file), time);
    EXPECT_TRUE(catalog.ReloadIfChanged());
    EXPECT_EQ(catalog.Current().catalog->Listing()[0]["name"], "Night Tram!");
}

TEST(LiveCatalog, ARunningServerAnswersTheChangedCatalog) {
    TestContent content;
    TestServer server(content);
    TestClient client = server.Client();
    const auto ids = [&client] {
        std::vector<int> listed;
        const nlohmann::json answer =
            client.PostJson("/contents/api", R"({"request_type":"list","data":{"owner_id":152}})").Json();
        for (const auto& record : answer["data"]["contents"]) {
            listed.push_back(record["id"].get<int>());
        }
        return listed;
    };
    ASSERT_GT(ids().size(), 1U) << "the cached answer before the change";
    KeepOnly(content, {1});
    LiveCatalog& live = server.Catalog();
    EXPECT_TRUE(live.ReloadIfChanged());
    EXPECT_EQ(ids(), std::vector<int>{1});
}

// A film file replaced on disk, catalog.json untouched: the cached answer names the new version,
// so a player does not ask for the old one and get 412 until the next vote.
TEST(LiveCatalog, ARunningServerAnswersTheVersionOfAReplacedFilm) {
    TestContent content;
    TestServer server(content);
    TestClient client = server.Client();
    const auto filmUrl = [&client] {
        const nlohmann::json answer =
            client.PostJson("/contents/api", R"({"request_type":"list","data":{"owner_id":152}})").Json();
        return answer["data"]["contents"][0]["data"]["full_url"].get<std::string>();
    };
    const std::string before = filmUrl();
    ASSERT_NE(before.find("?v="), std::string::npos) << before;
    const auto film = content.Dir() / "media" / TestContent::kFilm;
    const auto time = std::filesystem::last_write_time(film);
    std::ofstream(film, std::ios::binary | std::ios::app) << "another film's bytes";
    std::filesystem::last_write_time(film, time + std::chrono::seconds(1));
    LiveCatalog& live = server.Catalog();
    const std::uint64_t generation = live.Current().generation;
    EXPECT_FALSE(live.ReloadIfChanged()) << "the same catalog";
    EXPECT_GT(live.Current().generation, generation);
    const std::string after = filmUrl();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.substr(after.find("?v=") + 3), MediaLibrary(content.Dir() / "media").Version(TestContent::kFilm));
}

TEST(CatalogWatcher, TakesAChangedFileBySelf) {
    TestContent content;
    const MediaLibrary media(content.Dir() / "media");
    LiveCatalog catalog(content.Dir() / "catalog.json", media);
    const CatalogWatcher watcher(catalog, std::chrono::milliseconds(10));
    KeepOnly(content, {1});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (catalog.Current().catalog->Size() != 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(catalog.Current().catalog->Size(), 1U);
}

}  // namespace
