// The one writer of catalog.json: a change lands whole or not at all, and writers take turns.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/CatalogWriter.h"
#include "support/server/TestContent.h"

using namespace QuenbyServer;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Reads in binary so that later comparisons are byte for byte. A file that cannot be opened yields
// an empty string, not an error, so a vanished catalog shows up as a mismatch in the caller's
// comparison.
std::string Slurp(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// The files beside catalog.json that a writer may leave behind.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The leading dot keeps catalog.json itself out of the list. The folder is not searched
        // recursively, so a leftover is seen just when it lies directly beside the catalog.
        if (entry.path().filename().string().starts_with(".catalog.json")) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

// Uses the content's own media and thumbnail files, so that the id alone decides whether a catalog
// holding the record loads: Record(1) collides with a content already there, Record(100) does not.
Json Record(int id) {
    return Json{{"id", id},
                {"name", "Added " + std::to_string(id)},
                {"view", "flat"},
                {"media", TestContent::kFilm},
                {"thumbnail", TestContent::kThumbnail},
                {"tags", {"#live"}}};
}

TEST(CatalogWriter, WritesTheChangeAndKeepsThePermissions) {
    const TestContent content;
    const fs::path file = content.Dir() / "catalog.json";
    // 0640 differs from the 0644 that a new file commonly gets under umask 022, so a replacement
    // that did not carry the permissions over would be noticed below.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    CatalogWriter(content.Dir()).Change([](Json& catalog) { catalog["contents"][0]["name"] = "Day Train"; });
    EXPECT_EQ(Json::parse(Slurp(file))["contents"][0]["name"], "Day Train");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file-type bits of st_mode, which would otherwise make the comparison
    // fail.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(Leftovers(content.Dir()).empty());
}

TEST(CatalogWriter, AFailedChangeLeavesTheOldCatalogWhole) {
    const struct {
        const char* what;
        CatalogWriter::Edit edit;
        bool refused;  // thrown as CatalogRefused: the result would not load
    } cases[] = {
        {"an edit that throws",
         [](Json& catalog) {
             // The edit ruins its Json before it throws, so the case also shows that a half-done
             // edit stays in memory.
             catalog["contents"].clear();
             throw std::runtime_error("stopped half-way");
         },
         false},
        {"a media file that does not exist", [](Json& catalog) { catalog["contents"][0]["media"] = "films/gone.mp4"; },
         true},
        {"two contents with one id", [](Json& catalog) { catalog["contents"].push_back(Record(1)); }, true},
        {"a record without its name", [](Json& catalog) { catalog["contents"][1].erase("name"); }, true},
        {"a catalog that is no object", [](Json& catalog) { catalog = Json::array(); }, true},
    };
    for (const auto& failure : cases) {
        const TestContent content;
        const std::string before = Slurp(content.Dir() / "catalog.json");
        bool refused = false;
        // The edit's own exception lands in the runtime_error handler and leaves refused false;
        // CatalogRefused sets it. The file and the leftovers are checked after either one.
        try {
            CatalogWriter(content.Dir()).Change(failure.edit);
            ADD_FAILURE() << failure.what << " was written";
        } catch (const CatalogRefused& error) {
            refused = true;
            EXPECT_NE(std::string(error.what()).find("would not load"), std::string::npos) << error.what();
        } catch (const std::runtime_error&) {}
        EXPECT_EQ(refused, failure.refused) << failure.what;
        EXPECT_EQ(Slurp(content.Dir() / "catalog.json"), before) << failure.what;
        EXPECT_TRUE(Leftovers(content.Dir()).empty()) << failure.what;
    }
}

TEST(CatalogWriter, AnUnreadableCatalogIsNotOverwritten) {
    const TestContent content;
    // The text breaks off inside the array, so it cannot be parsed and there is no catalog to
    // apply the edit to.
    content.WriteCatalog("{\"contents\": [");
    EXPECT_THROW(CatalogWriter(content.Dir()).Change([](Json& catalog) { catalog["contents"].push_back(Record(9)); }),
                 std::exception);
    EXPECT_EQ(Slurp(content.Dir() / "catalog.json"), "{\"contents\": [");
}

TEST(CatalogWriter, WritersTakeTurnsAndLoseNoChange) {
    const TestContent content;
    constexpr int kWriters = 4;
    constexpr int kChangesEach = 10;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&content, writer] {
            for (int change = 0; change < kChangesEach; ++change) {
                // Each change builds its own CatalogWriter, so taking turns cannot rest on a
                // member of one shared writer.
                CatalogWriter(content.Dir()).Change([&](Json& catalog) {
                    // Ids run from 100 (writer 0, change 0) to 139 (writer 3, change 9) without a
                    // repeat; a repeated id would be refused, and the exception would end the
                    // thread and the program.
                    catalog["contents"].push_back(Record(100 + writer * kChangesEach + change));
                });
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const Json catalog = Json::parse(Slurp(content.Dir() / "catalog.json"));
    // The 4 contents of the fresh catalog plus 4 * 10 additions make 44. Two writers that had read
    // the same old catalog would leave fewer.
    EXPECT_EQ(catalog["contents"].size(), 4u + kWriters * kChangesEach);
}

}  // namespace
