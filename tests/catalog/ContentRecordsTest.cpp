#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ContentItemFixture.h"
#include "support/EntityFixture.h"

namespace Quenby {
namespace {

using nlohmann::ordered_json;
using Testing::LogLinesOf;

// A field of the item in text form, by name.
std::string Field(const ContentSelector& item, const std::string& name) {
    auto number = [](float v) { return nlohmann::json(v).dump(); };
    if (name == "url") return item.m_url;
    if (name == "file") return item.m_fileName;
    if (name == "fileSize") return number(item.m_fileSize);
    if (name == "thumbUrl") return item.m_thumbUrl;
    if (name == "thumbFile") return item.m_thumbFileName;
    if (name == "thumbSize") return number(item.m_thumbSize);
    if (name == "tags") return item.m_strTags + " (" + std::to_string(item.m_tags.size()) + ")";
    if (name == "object") return item.Object().Name();
    if (name == "title") return item.m_txtTitle->text;
    if (name == "info") return item.m_txtInfo->text;
    if (name == "view") return ToString(item.m_viewType);
    if (name == "layout") return item.m_stereoSideBySide ? "side by side" : "top and bottom";
    if (name == "fov") return number(item.m_fisheyeFov);
    if (name == "sound") return item.m_soundTrack == Platform::FilmSoundTrack::Ambisonic ? "ambisonic" : "as is";
    if (name == "type") return ToString(item.m_contentType);
    if (name == "id") return std::to_string(item.m_id);
    if (name == "votes") return item.m_rating ? std::to_string(item.m_rating->m_numVotes) : "none";
    if (name == "logo360") return item.m_logo360->ActiveSelf() ? "shown" : "hidden";
    return "no field " + name;
}

struct RecordCase {
    const char* what;
    ordered_json patch;                         // merged into the base record (a null member removes it; null: none)
    std::map<std::string, std::string> fields;  // expected fields, by name
    // The thumbnail address requested ("data:" stands for the data folder's file URL), or empty
    // when the build must end before the request.
    std::string request;
    std::string logged = "";  // a part of the failure line when the build fails (or of a line it logs)
};

class ContentRecordsTest : public Testing::ContentItemFixture {
protected:
    void Check(const ordered_json& base, const RecordCase& c) {
        SCOPED_TRACE(c.what);
        ordered_json record = base;
        if (!c.patch.is_null()) record.merge_patch(c.patch);
        ContentSelector& item = MakeItem();
        auto lines = LogLinesOf([&] { item.Create(record, "Live 3", CategoryType::Live, true); });
        for (const auto& [name, value] : c.fields) EXPECT_EQ(Field(item, name), value) << name;
        std::string expected = c.request;
        if (expected.starts_with("data:")) expected = "file://" + GeneralData::localDataPath + expected.substr(5);
        EXPECT_EQ(Requested(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        if (!c.logged.empty()) {
            ASSERT_FALSE(lines.empty());
            // A failed build ends with its failure; a built item may log along the way.
            auto has = [&](const std::string& line) { return line.find(c.logged) != std::string::npos; };
            EXPECT_TRUE(c.request.empty() ? has(lines.back()) : std::any_of(lines.begin(), lines.end(), has))
                << lines.back();
        } else {
            EXPECT_EQ(item.m_category, CategoryType::Live);
            EXPECT_TRUE(item.m_isHighlight);
        }
        item.Object().Destroy();
        if (auto* holder = DownloadManager::m_downloaderObj.Get()) holder->Destroy();
        RunFrames(1);
        DownloadManager::Reset();
    }
};

const ordered_json kPlatformRecord = ordered_json::parse(R"({
    "id": 42, "name": "Night Train", "type": "VIDEO", "is360": true, "stereo": "NONE",
    "data": "http://cdn.example/x/f.mp4",
    "thumbnail": {"sizes": {"medium": "http://cdn.example/t/a b(1).jpg"}, "filesize": 12.5},
    "tags": ["#live", "#highlights"], "info": "Una notte in treno",
    "ratings": {"total": 10, "mean": 0.8, "details": {"0.8": 3, "1": 7}}})");

TEST_F(ContentRecordsTest, PlatformRecords) {
    GeneralData::useZephrin = true;
    const std::string thumb = "data:a b_1_.jpg";  // offline: the safe name in the data folder
    const RecordCase cases[] = {
        {"a string address",
         ordered_json::object(),
         {{"url", "https://cdn.example/x/"},
          {"file", "f.mp4"},
          {"fileSize", "0.0"},
          {"thumbUrl", "https://cdn.example/t/"},
          {"thumbFile", "a b(1).jpg"},
          {"thumbSize", "12.5"},
          {"tags", "#live,#highlights (2)"},
          {"object", "Live 3 - Night Train"},
          {"title", "Night Train"},
          {"info", "Una notte in treno"},
          {"view", "Mono360"},
          {"type", "Video"},
          {"id", "42"},
          {"votes", "10"},
          {"logo360", "shown"}},
         thumb},
        {"an address object",
         {{"data", {{"full_url", "http://cdn.example/x/f.mp4"}, {"filesize", 1234.0}}}},
         {{"url", "https://cdn.example/x/"}, {"file", "f.mp4"}, {"fileSize", "1234.0"}},
         thumb},
        {"stereo other than NONE", {{"stereo", "TB"}}, {{"view", "Stereo360"}, {"layout", "top and bottom"}}, thumb},
        {"stereo LEFT_RIGHT", {{"stereo", "LEFT_RIGHT"}}, {{"view", "Stereo360"}, {"layout", "side by side"}}, thumb},
        {"stereo SBS", {{"stereo", "SBS"}}, {{"view", "Stereo360"}, {"layout", "side by side"}}, thumb},
        {"no stereo", {{"stereo", nullptr}}, {{"view", "Stereo360"}}, thumb},
        {"a stereo that is no text", {{"stereo", false}}, {{"view", "Stereo360"}}, thumb},
        {"is360 false", {{"is360", false}}, {{"view", "Flat2D"}, {"logo360", "hidden"}}, thumb},
        {"no is360", {{"is360", nullptr}}, {{"view", "Flat2D"}}, thumb},
        // "view" names the layout and wins over "is360" and "stereo"; one unknown here leaves them.
        {"view mono180", {{"view", "mono180"}}, {{"view", "Mono180"}, {"logo360", "shown"}}, thumb},
        {"view stereo180-sbs", {{"view", "stereo180-sbs"}}, {{"view", "Stereo180"}, {"layout", "side by side"}}, thumb},
        {"view stereo180-tb",
         {{"view", "stereo180-tb"}, {"stereo", "LEFT_RIGHT"}},
         {{"view", "Stereo180"}, {"layout", "top and bottom"}},
         thumb},
        {"view fisheye180-sbs",
         {{"view", "fisheye180-sbs"}, {"fov", 190}},
         {{"view", "Fisheye180"}, {"layout", "side by side"}, {"fov", "190.0"}},
         thumb},
        {"a fisheye without fov", {{"view", "fisheye180-sbs"}}, {{"fov", "180.0"}}, thumb},
        {"a fov past the widest", {{"view", "fisheye180-sbs"}, {"fov", 720}}, {{"fov", "200.0"}}, thumb},
        {"view eac", {{"view", "eac"}}, {{"view", "Cubemap360"}}, thumb},
        {"view flat-sbs",
         {{"view", "flat-sbs"}},
         {{"view", "Flat3D"}, {"layout", "side by side"}, {"logo360", "hidden"}},
         thumb},
        {"view flat-tb", {{"view", "flat-tb"}}, {{"view", "Flat3D"}, {"layout", "top and bottom"}}, thumb},
        {"view flat over is360", {{"view", "flat"}}, {{"view", "Flat2D"}}, thumb},
        {"an unknown view",
         {{"view", "pyramid"}, {"stereo", "SBS"}},
         {{"view", "Stereo360"}, {"layout", "side by side"}},
         thumb},
        {"a view that is no text", {{"view", 3}}, {{"view", "Mono360"}}, "", "\"view\" is a JSON number"},
        // Only "audio": "ambix" makes the sound ambisonic; anything else plays as it is.
        {"audio ambix", {{"audio", "ambix"}}, {{"sound", "ambisonic"}}, thumb},
        {"no audio", {{"audio", nullptr}}, {{"sound", "as is"}}, thumb},
        {"audio other than ambix", {{"audio", "ambix2"}}, {{"sound", "as is"}}, thumb},
        {"an audio that is no text", {{"audio", 1}}, {{"sound", "as is"}}, thumb},
        {"type in lower case", {{"type", "video"}}, {{"type", "Image"}}, thumb},
        {"no type", {{"type", nullptr}}, {{"type", "Image"}}, thumb},
        {"no name or info",
         {{"name", nullptr}, {"info", nullptr}},
         {{"object", "Live 3 - "}, {"title", ""}, {"info", ""}},
         thumb},
        // A tag that is not a text is left out (logged); the item is built.
        {"tags that are not texts",
         {{"tags", {"#live", 3, nullptr, {{"a", 1}}, "#book"}}},
         {{"tags", "#live,#book (2)"}, {"votes", "10"}},
         thumb,
         "an element of \"tags\" is a JSON object, not a string; it is skipped"},
        {"ratings details as an array",
         {{"ratings", {{"total", 0}, {"mean", 0}, {"details", ordered_json::array()}}}},
         {{"votes", "0"}},
         thumb},
        // Broken records: the build stops at the failing step, keeps what came before, fetches nothing.
        {"no ratings",
         {{"ratings", nullptr}},
         {{"thumbFile", "a b(1).jpg"}, {"object", "Live 3 - Night Train"}, {"title", "Night Train"}, {"votes", "none"}},
         "",
         "\"ratings\" is missing"},
        {"ratings without details",
         {{"ratings", {{"total", 3}, {"details", nullptr}}}},
         {{"votes", "none"}},
         "",
         "\"details\" is missing"},
        {"no data", {{"data", nullptr}}, {{"id", "42"}, {"url", ""}}, "", "\"data\" is missing"},
        {"data of another type", {{"data", 17}}, {{"url", ""}, {"file", ""}}, "", "has no \"/\""},
        {"an address without a slash",
         {{"data", "film.mp4"}},
         {{"url", ""}},
         "",
         "the video address \"film.mp4\" has no \"/\""},
        {"no thumbnail",
         {{"thumbnail", nullptr}},
         {{"url", "https://cdn.example/x/"}, {"thumbUrl", ""}},
         "",
         "\"thumbnail\" is missing"},
        {"no thumbnail sizes", {{"thumbnail", {{"filesize", 1}, {"sizes", nullptr}}}}, {}, "", "\"sizes\" is missing"},
        {"a thumbnail without a slash", {{"thumbnail", {{"sizes", {{"medium", "x.jpg"}}}}}}, {}, "", "has no \"/\""},
        {"tags as a string",
         {{"tags", "#live #book"}},
         {{"tags", " (0)"}},
         "",
         "\"tags\" is a JSON string, not an array"},
        {"no tags", {{"tags", nullptr}}, {}, "", "\"tags\" is missing"},
        {"a name that is a number", {{"name", 5}}, {{"id", "42"}, {"object", "Slot"}}, "", "\"name\" is a JSON number"},
        {"an id that is text", {{"id", "42"}}, {{"id", "0"}}, "", "\"id\" is a JSON string"},
    };
    for (const auto& c : cases) Check(kPlatformRecord, c);
    Check(ordered_json::array({1}), {"a record that is an array", nullptr, {}, "", "is a JSON array, not an object"});
}

TEST_F(ContentRecordsTest, PlatformThumbnailAddressOnline) {
    GeneralData::useZephrin = true;
    GeneralData::isOnline = true;
    Check(kPlatformRecord, {"online", ordered_json::object(), {}, "https://cdn.example/t/a b(1).jpg"});
}

const ordered_json kOlderRecord = ordered_json::parse(R"({
    "name": "Alba", "type": "VIDEO", "immersive": true, "stereo": true,
    "data_url": "http://old.example/v/", "filename": "alba.mp4",
    "thumbnail_url": "http://old.example/t/", "thumbnail_filename": "alba(1).jpg",
    "tags": "#live  #book", "info": "Aurora"})");

TEST_F(ContentRecordsTest, OlderRecords) {
    GeneralData::useZephrin = false;
    GeneralData::isOnline = true;                  // the older format always fetches from the data folder
    const std::string thumb = "data:alba(1).jpg";  // the name as the record gives it
    const RecordCase cases[] = {
        {"the whole record",
         ordered_json::object(),
         {{"url", "http://old.example/v/"},
          {"file", "alba.mp4"},
          {"fileSize", "0.0"},
          {"thumbUrl", "http://old.example/t/"},
          {"thumbFile", "alba(1).jpg"},
          {"thumbSize", "0.0"},
          {"tags", "#live,,#book (3)"},
          {"object", "Live 3 - Alba"},
          {"title", "Alba"},
          {"info", "Aurora"},
          {"view", "Stereo360"},
          {"type", "Video"},
          {"id", "0"},
          {"votes", "none"},
          {"logo360", "shown"}},
         thumb},
        {"not stereo", {{"stereo", false}}, {{"view", "Mono360"}}, thumb},
        {"no stereo", {{"stereo", nullptr}}, {{"view", "Mono360"}}, thumb},
        {"not immersive", {{"immersive", false}}, {{"view", "Flat2D"}, {"logo360", "hidden"}}, thumb},
        {"no immersive", {{"immersive", nullptr}}, {{"view", "Flat2D"}}, thumb},
        {"one tag", {{"tags", "#live"}}, {{"tags", "#live (1)"}}, thumb},
        {"an empty tags text", {{"tags", ""}}, {{"tags", " (1)"}}, thumb},
        {"no addresses", {{"data_url", nullptr}, {"filename", nullptr}}, {{"url", ""}, {"file", ""}}, thumb},
        {"no tags", {{"tags", nullptr}}, {{"url", "http://old.example/v/"}}, "", "\"tags\" is missing"},
        {"tags as an array", {{"tags", {"#live"}}}, {}, "", "\"tags\" is a JSON array, not a string"},
        {"immersive as text", {{"immersive", "yes"}}, {}, "", "\"immersive\" is a JSON string, not a boolean"},
        {"a thumbnail name leading out of the data folder",
         {{"thumbnail_filename", "../settings.json"}},
         {{"object", "Live 3 - Alba"}},
         "",
         "refused the catalog file name \"../settings.json\""},
    };
    for (const auto& c : cases) Check(kOlderRecord, c);
}

TEST_F(ContentRecordsTest, DirectFillSetsTheFieldsAndRequestsNothing) {
    ContentSelector& item = MakeItem();
    item.Create("Diretta", ContentType::Video, ViewType::Stereo360, "https://a/v/", "v.mp4", "https://a/t/", "t.jpg");
    EXPECT_EQ(item.Object().Name(), "Diretta");
    EXPECT_EQ(item.m_name, "Diretta");
    EXPECT_EQ(item.m_viewType, ViewType::Stereo360);
    EXPECT_EQ(item.m_url + item.m_fileName + item.m_thumbUrl + item.m_thumbFileName,
              "https://a/v/v.mp4https://a/t/t.jpg");
    EXPECT_TRUE(Requested().empty());
}

}  // namespace
}  // namespace Quenby
