#include "core/Catalog.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/MediaLibrary.h"
#include "core/ViewType.h"
#include "http/Utf8.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::json;

// Longer texts are refused: a player lays out every title and description it lists.
constexpr std::size_t kMaxNameLength = 500;
constexpr std::size_t kMaxInfoLength = 10000;

const std::set<std::string> kContentKeys{"id",   "name",     "type", "view",  "media",    "thumbnail", "tags",
                                         "info", "owner_id", "fov",  "audio", "duration", "subtitles"};

// Reads the members of one content of catalog.json and names the culprit when one is wrong.
class ContentReader {
public:
    ContentReader(const std::filesystem::path& file, const Json& content, std::size_t index)
        : m_file(file), m_content(content), m_where("content #" + std::to_string(index + 1)) {
        if (!m_content.is_object()) {
            Fail("is not a JSON object");
        }
        for (const auto& [key, value] : m_content.items()) {
            if (!kContentKeys.contains(key)) {
                Fail("has the unknown member \"" + key + "\"");
            }
        }
    }

    [[noreturn]] void Fail(const std::string& problem) const {
        throw std::runtime_error(m_file.string() + ": " + m_where + " " + problem);
    }

    void Identify(int id) { m_where += " (id " + std::to_string(id) + ")"; }

    int Id(const char* key, const std::optional<int>& fallback) const {
        if (!m_content.contains(key) && fallback) {
            return *fallback;
        }
        const Json* value = Member(key);
        if (!value->is_number_integer() || value->get<long long>() < 1 ||
            value->get<long long>() > std::numeric_limits<int>::max()) {
            Fail(std::string("\"") + key + "\" must be a whole number from 1 to 2147483647");
        }
        return value->get<int>();
    }

    std::string Text(const char* key, const std::optional<std::string>& fallback) const {
        if (!m_content.contains(key) && fallback) {
            return *fallback;
        }
        const Json* value = Member(key);
        if (!value->is_string()) {
            Fail(std::string("\"") + key + "\" must be a text");
        }
        return value->get<std::string>();
    }

    // A text of at most `maxLength` characters.
    std::string Text(const char* key, const std::optional<std::string>& fallback, std::size_t maxLength) const {
        std::string text = Text(key, fallback);
        if (const std::size_t length = Utf8::Length(text); length > maxLength) {
            Fail(std::string("\"") + key + "\" has " + std::to_string(length) + " characters, more than the " +
                 std::to_string(maxLength) + " allowed");
        }
        return text;
    }

    ViewType View() const {
        const std::string view = Text("view", "flat");
        const auto known = ViewTypeFromString(view);
        if (!known) {
            Fail("\"view\" must be one of " + ViewTypeNames(", ") + ", not \"" + view + "\"");
        }
        return *known;
    }

    // A fisheye film's field of view in degrees; only that view type has one.
    double Fov(ViewType view) const {
        if (!m_content.contains("fov")) return kDefaultFisheyeFov;
        if (view != ViewType::Fisheye180SideBySide) Fail("has \"fov\", which only a fisheye180-sbs film has");
        const Json* value = Member("fov");
        if (!value->is_number() || value->get<double>() < kMinFisheyeFov || value->get<double>() > kMaxFisheyeFov) {
            Fail("\"fov\" must be a number of degrees from 90 to 200");
        }
        return value->get<double>();
    }

    // The film's length in seconds, when the catalog gives it (0: not given).
    double Duration() const {
        if (!m_content.contains("duration")) return 0;
        const Json* value = Member("duration");
        if (!value->is_number() || value->get<double>() <= 0 || value->get<double>() > Catalog::kMaxDurationSeconds) {
            Fail("\"duration\" must be a number of seconds above 0 and at most " +
                 std::to_string(static_cast<int>(Catalog::kMaxDurationSeconds)));
        }
        return value->get<double>();
    }

    std::vector<std::string> Tags() const {
        const Json* value = Member("tags");
        if (!value->is_array() || !std::all_of(value->begin(), value->end(), [](const Json& tag) {
                return tag.is_string() && !tag.get<std::string>().empty() &&
                       tag.get<std::string>().find_first_of(" ,") == std::string::npos;
            })) {
            Fail("\"tags\" must be an array of texts without spaces or commas");
        }
        return value->get<std::vector<std::string>>();
    }

    // A file below the media folder: its path as written, and its size.
    std::pair<std::string, std::uintmax_t> MediaFile(const char* key, const MediaLibrary& media) const {
        const std::string relative = Text(key, std::nullopt);
        const auto found = media.Find(relative);
        if (!found) {
            Fail(std::string("\"") + key + "\": no file " + relative + " in " + media.Root().string());
        }
        return {relative, std::filesystem::file_size(*found)};
    }

private:
    const Json* Member(const char* key) const {
        if (!m_content.contains(key)) {
            Fail(std::string("lacks \"") + key + "\"");
        }
        return &m_content.at(key);
    }

    const std::filesystem::path& m_file;
    const Json& m_content;
    std::string m_where;
};

}  // namespace

struct Catalog::Entry {
    int id = 0;
    int ownerId = 0;
    std::string name;
    std::string type;
    ViewType view = ViewType::Flat;
    double fov = kDefaultFisheyeFov;
    std::string media;
    std::uintmax_t mediaSize = 0;
    std::string thumbnail;
    std::uintmax_t thumbnailSize = 0;
    std::vector<std::string> tags;
    std::string info;
    std::string audio;      // "ambix" for a first-order ambisonic sound track, else ""
    double duration = 0;    // seconds; 0 when the catalog does not say
    std::string subtitles;  // a subtitle file below media/, else ""
};

Catalog::Catalog() = default;
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

Catalog Catalog::Load(const std::filesystem::path& catalogFile, const MediaLibrary& media) {
    std::ifstream stream(catalogFile);
    if (!stream) {
        throw std::runtime_error("cannot read the catalog " + catalogFile.string());
    }
    Json document;
    try {
        document = Json::parse(stream);
    } catch (const Json::parse_error& error) {
        throw std::runtime_error(catalogFile.string() + " is not valid JSON: " + error.what());
    }
    if (!document.is_object() || !document.contains("contents") || !document["contents"].is_array()) {
        throw std::runtime_error(catalogFile.string() + " must be a JSON object with the array \"contents\"");
    }
    int defaultOwner = kDefaultOwnerId;
    if (document.contains("owner_id")) {
        if (!document["owner_id"].is_number_integer() || document["owner_id"].get<long long>() < 1 ||
            document["owner_id"].get<long long>() > std::numeric_limits<int>::max()) {
            throw std::runtime_error(catalogFile.string() +
                                     ": \"owner_id\" must be a whole number from 1 to 2147483647");
        }
        defaultOwner = document["owner_id"].get<int>();
    }

    Catalog catalog;
    catalog.m_media = &media;
    const Json& contents = document["contents"];
    for (std::size_t index = 0; index < contents.size(); ++index) {
        ContentReader reader(catalogFile, contents[index], index);
        Entry entry;
        entry.id = reader.Id("id", std::nullopt);
        reader.Identify(entry.id);
        if (const auto [first, added] = catalog.m_indexOfId.emplace(entry.id, index); !added) {
            reader.Fail("repeats the id of content #" + std::to_string(first->second + 1));
        }
        entry.ownerId = reader.Id("owner_id", defaultOwner);
        entry.name = reader.Text("name", std::nullopt, kMaxNameLength);
        if (entry.name.empty()) {
            reader.Fail("has an empty \"name\"");
        }
        entry.type = reader.Text("type", "VIDEO");
        entry.view = reader.View();
        entry.fov = reader.Fov(entry.view);
        std::tie(entry.media, entry.mediaSize) = reader.MediaFile("media", media);
        std::tie(entry.thumbnail, entry.thumbnailSize) = reader.MediaFile("thumbnail", media);
        entry.tags = reader.Tags();
        entry.info = reader.Text("info", "", kMaxInfoLength);
        entry.audio = reader.Text("audio", "");
        entry.duration = reader.Duration();
        if (!entry.audio.empty() && entry.audio != "ambix") {
            reader.Fail("has \"audio\": \"" + entry.audio + "\"; expected \"ambix\" or no \"audio\"");
        }
        if (contents[index].contains("subtitles")) entry.subtitles = reader.MediaFile("subtitles", media).first;
        catalog.m_entries.push_back(std::move(entry));
    }
    return catalog;
}

std::size_t Catalog::Size() const { return m_entries.size(); }

bool Catalog::HasContent(int contentId) const { return m_indexOfId.contains(contentId); }

nlohmann::ordered_json Catalog::Records(int ownerId, const std::vector<std::string>& tags, const std::string& publicUrl,
                                        const std::map<int, RatingSummary>& summaries) const {
    const std::string mediaUrl = publicUrl + "/media/";
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const Entry& entry : m_entries) {
        const bool tagged = std::all_of(tags.begin(), tags.end(), [&entry](const std::string& tag) {
            return std::find(entry.tags.begin(), entry.tags.end(), tag) != entry.tags.end();
        });
        if (entry.ownerId != ownerId || !tagged) {
            continue;
        }
        const auto summary = summaries.find(entry.id);
        nlohmann::ordered_json record{
            {"id", entry.id},
            {"name", entry.name},
            {"type", entry.type},
            {"is360", Is360(entry.view)},
            {"stereo", StereoOf(entry.view)},
            {"view", ToString(entry.view)},
            {"data",
             {{"full_url", mediaUrl + MediaLibrary::AddressPath(entry.media) +
                               (entry.type == "VIDEO" ? "?v=" + m_media->Version(entry.media) : "")},
              {"filesize", entry.mediaSize}}},
            {"thumbnail",
             {{"sizes", {{"medium", mediaUrl + MediaLibrary::AddressPath(entry.thumbnail)}}},
              {"filesize", entry.thumbnailSize}}},
            {"tags", entry.tags},
            {"info", entry.info},
            {"ratings", summary != summaries.end() ? summary->second.ToJson() : RatingSummary().ToJson()},
        };
        if (!entry.audio.empty()) record["audio"] = entry.audio;
        if (!entry.subtitles.empty()) record["subtitles"] = mediaUrl + MediaLibrary::AddressPath(entry.subtitles);
        if (entry.view == ViewType::Fisheye180SideBySide) record["fov"] = entry.fov;
        if (entry.duration > 0) record["duration"] = entry.duration;
        records.push_back(std::move(record));
    }
    return records;
}

std::string Catalog::FilmVersions() const {
    std::string versions;
    for (const Entry& entry : m_entries) {
        if (entry.type == "VIDEO") {
            versions += m_media->Version(entry.media);
            versions += '\n';
        }
    }
    return versions;
}

nlohmann::ordered_json Catalog::Listing() const {
    nlohmann::ordered_json listing = nlohmann::ordered_json::array();
    for (const Entry& entry : m_entries) {
        listing.push_back({{"id", entry.id},
                           {"owner_id", entry.ownerId},
                           {"name", entry.name},
                           {"type", entry.type},
                           {"view", ToString(entry.view)},
                           {"media", entry.media},
                           {"thumbnail", entry.thumbnail},
                           {"tags", entry.tags},
                           {"info", entry.info}});
        if (entry.duration > 0) listing.back()["duration"] = entry.duration;
    }
    return listing;
}

}  // namespace QuenbyServer
