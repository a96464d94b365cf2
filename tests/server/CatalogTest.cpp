#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/Catalog.h"
#include "core/MediaLibrary.h"
#include "support/server/TestContent.h"

using namespace QuenbyServer;

namespace {

constexpr const char* kBase = "https://127.0.0.1:8443";

class CatalogTest : public testing::Test {
protected:
    Catalog Load() const { return Catalog::Load(m_content.Dir() / "catalog.json", m_media); }

    static std::vector<int> Ids(const nlohmann::ordered_json& records) {
        std::vector<int> ids;
        for (const auto& record : records) {
            ids.push_back(record["id"].get<int>());
        }
        return ids;
    }

    TestContent m_content;
    MediaLibrary m_media{m_content.Dir() / "media"};
};

TEST_F(CatalogTest, ServesContentPlatformRecordsWithAddressesAndLiveRatings) {
    const Catalog catalog = Load();
    RatingSummary votes;
    votes.Add(4, 2);
    const auto records = catalog.Records(152, {}, kBase, {{1, votes}});
    ASSERT_EQ(Ids(records), (std::vector<int>{1, 2, 4}));

    // A film's address names the version of its file.
    const std::string version = "?v=" + m_media.Version(TestContent::kFilm);
    EXPECT_EQ(records[0].dump(), nlohmann::ordered_json::parse(R"({
        "id": 1, "name": "Night Train", "type": "VIDEO", "is360": false, "stereo": "NONE", "view": "flat",
        "data": {"full_url": "https://127.0.0.1:8443/media/films/night-train.mp4)" +
                                                               version + R"(", "filesize": 200000},
        "thumbnail": {"sizes": {"medium": "https://127.0.0.1:8443/media/thumbs/night-train.jpg"}, "filesize": 500},
        "tags": ["#live", "#highlights"], "info": "A night journey.",
        "ratings": {"total": 2, "mean": 0.8, "details": {"0.2": 0, "0.4": 0, "0.6": 0, "0.8": 2, "1": 0}}})")
                                     .dump());
    EXPECT_EQ(records[1]["is360"], true);
    EXPECT_EQ(records[1]["stereo"], "TOP_BOTTOM");
    EXPECT_EQ(records[1]["audio"], "ambix");
    EXPECT_EQ(records[1]["data"]["full_url"],
              "https://127.0.0.1:8443/media/films/Harbour%20Lights%20(Director's%20Cut).mp4?v=" +
                  m_media.Version(TestContent::kOddFilm));
    EXPECT_EQ(records[1]["info"], "");
    EXPECT_EQ(records[1]["ratings"]["total"], 0);
    EXPECT_EQ(records[2]["type"], "IMAGE");
    EXPECT_EQ(Ids(catalog.Records(153, {}, kBase, {})), (std::vector<int>{3}));
    EXPECT_TRUE(catalog.Records(999, {}, kBase, {}).empty());
    EXPECT_TRUE(catalog.HasContent(3));
    EXPECT_FALSE(catalog.HasContent(5));
}

TEST_F(CatalogTest, ARecordWithSubtitlesNamesTheirAddress) {
    std::filesystem::create_directories(m_content.Dir() / "media" / "subs");
    std::ofstream(m_content.Dir() / "media" / "subs" / "night train.vtt") << "WEBVTT\n";
    m_content.WriteCatalog(R"({"contents": [
        {"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png", "tags": [],
         "subtitles": "subs/night train.vtt"},
        {"id": 2, "name": "B", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png", "tags": []}]})");
    const auto records = Load().Records(152, {}, kBase, {});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["subtitles"], "https://127.0.0.1:8443/media/subs/night%20train.vtt");
    EXPECT_FALSE(records[1].contains("subtitles"));
}

// Players that know only "is360" and "stereo" still see a 180° film around them and a 3D film on
// the screen; the others read "view", and a fisheye film's "fov".
TEST_F(CatalogTest, RecordsNameEveryViewTypeAndAFisheyeFilmsFieldOfView) {
    struct ViewCase {
        const char* member;
        bool is360;
        const char* stereo;
        const char* view;
        double fov;  // 0: the record has none
    };
    const ViewCase cases[] = {
        {R"("view": "mono180")", true, "NONE", "mono180", 0},
        {R"("view": "stereo180-sbs")", true, "LEFT_RIGHT", "stereo180-sbs", 0},
        {R"("view": "stereo180-tb")", true, "TOP_BOTTOM", "stereo180-tb", 0},
        {R"("view": "fisheye180-sbs")", true, "LEFT_RIGHT", "fisheye180-sbs", 180},
        {R"("view": "fisheye180-sbs", "fov": 195.5)", true, "LEFT_RIGHT", "fisheye180-sbs", 195.5},
        {R"("view": "eac")", true, "NONE", "eac", 0},
        {R"("view": "flat-sbs")", false, "LEFT_RIGHT", "flat-sbs", 0},
        {R"("view": "flat-tb")", false, "TOP_BOTTOM", "flat-tb", 0},
    };
    for (const ViewCase& testCase : cases) {
        m_content.WriteCatalog(std::string(R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4",
            "thumbnail": "thumbs/harbour.png", "tags": [], )") +
                               testCase.member + "}]}");
        const auto records = Load().Records(152, {}, kBase, {});
        ASSERT_EQ(records.size(), 1U) << testCase.member;
        EXPECT_EQ(records[0]["is360"], testCase.is360) << testCase.member;
        EXPECT_EQ(records[0]["stereo"], testCase.stereo) << testCase.member;
        EXPECT_EQ(records[0]["view"], testCase.view) << testCase.member;
        if (testCase.fov > 0)
            EXPECT_EQ(records[0].value("fov", 0.0), testCase.fov) << testCase.member;
        else
            EXPECT_FALSE(records[0].contains("fov")) << testCase.member;
    }
}

// A film's length reaches the record when the catalog gives it, and only then.
TEST_F(CatalogTest, RecordsCarryTheFilmsLengthWhenTheCatalogGivesIt) {
    for (const auto& [member, seconds] : {std::pair{R"("duration": 75.5, )", 75.5}, {"", 0.0}}) {
        m_content.WriteCatalog(std::string(R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4",
            "thumbnail": "thumbs/harbour.png", )") +
                               member + R"("tags": []}]})");
        const auto records = Load().Records(152, {}, kBase, {});
        ASSERT_EQ(records.size(), 1U) << member;
        EXPECT_EQ(records[0].contains("duration"), seconds > 0) << member;
        if (seconds > 0) EXPECT_EQ(records[0]["duration"], seconds);
    }
}

TEST_F(CatalogTest, ListsOnlyContentsCarryingEveryAskedTag) {
    const Catalog catalog = Load();
    const std::pair<std::vector<std::string>, std::vector<int>> cases[] = {
        {{"#highlights"}, {1, 4}},  {{"#live"}, {1}}, {{"#live", "#highlights"}, {1}},
        {{"#poster", "#live"}, {}}, {{"#LIVE"}, {}},  {{"#liv"}, {}},
    };
    for (const auto& [tags, ids] : cases) {
        EXPECT_EQ(Ids(catalog.Records(152, tags, kBase, {})), ids) << testing::PrintToString(tags);
    }
}

struct BadCatalogCase {
    std::string json;
    const char* problem;
};

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int copy = 0; copy < times; ++copy) {
        repeated += text;
    }
    return repeated;
}

// One content of films/alpine.mp4 with this title and description.
std::string OneContent(const std::string& name, const std::string& info) {
    return R"({"contents": [{"id": 3, "name": ")" + name + R"(", "info": ")" + info +
           R"(", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png", "tags": []}]})";
}

TEST_F(CatalogTest, TakesTitlesAndDescriptionsUpToTheirLengthInCharacters) {
    m_content.WriteCatalog(OneContent(Repeated("\u00e9", 500), Repeated("\u00e9", 10000)));
    EXPECT_EQ(Load().Size(), 1U);
}

TEST_F(CatalogTest, RefusesBrokenCatalogsNamingTheFault) {
    const BadCatalogCase cases[] = {
        {"not json", "is not valid JSON"},
        {R"({"items": []})", "array \"contents\""},
        {R"({"owner_id": "152", "contents": []})", "\"owner_id\""},
        {R"({"contents": [7]})", "content #1 is not a JSON object"},
        {R"({"contents": [{"name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png", "tags": []}]})",
         "content #1 lacks \"id\""},
        {R"({"contents": [{"id": 0, "name": "A"}]})", "\"id\" must be a whole number"},
        {R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": []}, {"id": 1, "name": "B", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": []}]})",
         "content #2 (id 1) repeats the id of content #1"},
        {OneContent(Repeated("\u00e9", 501), "x"), "content #1 (id 3) \"name\" has 501 characters, more than the 500"},
        {OneContent("A", Repeated("ab", 5001)), "content #1 (id 3) \"info\" has 10002 characters, more than the 10000"},
        {R"({"contents": [{"id": 1, "name": "", "media": "films/alpine.mp4", "thumbnail": "x", "tags": []}]})",
         "empty \"name\""},
        {R"({"contents": [{"id": 1, "name": "A", "view": "360", "media": "films/alpine.mp4", "thumbnail": "x",
             "tags": []}]})",
         "\"view\" must be"},
        {R"({"contents": [{"id": 1, "name": "A", "view": "fisheye180-sbs", "fov": 210, "media": "films/alpine.mp4",
             "thumbnail": "x", "tags": []}]})",
         "\"fov\" must be a number of degrees from 90 to 200"},
        {R"({"contents": [{"id": 1, "name": "A", "view": "fisheye180-sbs", "fov": "wide", "media": "films/alpine.mp4",
             "thumbnail": "x", "tags": []}]})",
         "\"fov\" must be a number"},
        {R"({"contents": [{"id": 1, "name": "A", "view": "mono180", "fov": 180, "media": "films/alpine.mp4",
             "thumbnail": "x", "tags": []}]})",
         "only a fisheye180-sbs film has"},
        {R"({"contents": [{"id": 1, "name": "A", "duration": 0, "media": "films/alpine.mp4",
             "thumbnail": "thumbs/harbour.png", "tags": []}]})",
         "\"duration\" must be a number of seconds above 0"},
        {R"({"contents": [{"id": 1, "name": "A", "duration": "12s", "media": "films/alpine.mp4",
             "thumbnail": "thumbs/harbour.png", "tags": []}]})",
         "\"duration\" must be a number of seconds above 0"},
        {R"({"contents": [{"id": 1, "name": "A", "media": "films/none.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": []}]})",
         "\"media\": no file films/none.mp4"},
        {R"({"contents": [{"id": 1, "name": "A", "media": "../catalog.json", "thumbnail": "thumbs/harbour.png",
             "tags": []}]})",
         "\"media\": no file ../catalog.json"},
        {R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": ["#a b"]}]})",
         "\"tags\" must be an array of texts"},
        {R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": [], "thumbnial": "x"}]})",
         "unknown member \"thumbnial\""},
        {R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": [], "audio": "5.1"}]})",
         "\"audio\": \"5.1\"; expected \"ambix\""},
        {R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png",
             "tags": [], "subtitles": "../catalog.json"}]})",
         "\"subtitles\": no file ../catalog.json"},
    };
    for (const BadCatalogCase& testCase : cases) {
        m_content.WriteCatalog(testCase.json);
        try {
            Load();
            ADD_FAILURE() << "accepted " << testCase.json;
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(testCase.problem), std::string::npos)
                << failure.what() << "\n  expected: " << testCase.problem;
            EXPECT_NE(std::string(failure.what()).find("catalog.json"), std::string::npos) << failure.what();
        }
    }
}

}  // namespace
