#include "core/AnalyticsHandlers.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/ApiError.h"
#include "core/Catalog.h"
#include "core/ConsoleReply.h"
#include "core/HeatmapPicture.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/Store.h"
#include "http/OpenFile.h"
#include "http/UrlText.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kPrefix = "/console/api/analytics";
constexpr int kWholeFilm = 24 * 3600;

// The whole number of the query field `name`, `fallback` when it is missing.
int QueryNumber(const std::multimap<std::string, std::string>& query, const char* name, int fallback) {
    const auto found = query.find(name);
    if (found == query.end()) return fallback;
    int number = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0 || number > kWholeFilm) {
        throw ApiError(400, std::string("the query's ") + name + " must be a whole number of seconds from 0 to " +
                                std::to_string(kWholeFilm) + ", not \"" + UrlText::Escaped(text) + "\"");
    }
    return number;
}

}  // namespace

AnalyticsHandlers::AnalyticsHandlers(const LiveCatalog& catalog, const MediaLibrary& media, Store& store)
    : m_catalog(catalog), m_media(media), m_store(store) {}

bool AnalyticsHandlers::Serves(const std::string& path) {
    return path == kPrefix || path.starts_with(std::string(kPrefix) + "/");
}

HttpResponse AnalyticsHandlers::Handle(const HttpRequest& request) const {
    if (request.method != "GET" && request.method != "HEAD") {
        throw ApiError(405, request.method + " is not allowed on " + UrlText::Escaped(request.path) + " (only GET)");
    }
    if (request.path == kPrefix) return Overview();
    if (request.path == std::string(kPrefix) + "/film") return Film(request, false);
    if (request.path == std::string(kPrefix) + "/heatmap.png") return Film(request, true);
    throw ApiError(404, "no such console call: GET " + UrlText::Escaped(request.path));
}

HttpResponse AnalyticsHandlers::Overview() const {
    const std::map<int, PlayTotals> plays = m_store.PlaysByContent();
    const std::map<int, RatingSummary> votes = m_store.Summaries();
    Json contents = Json::array();
    for (const Json& content : m_catalog.Current().catalog->Listing()) {
        const int id = content["id"].get<int>();
        const auto played = plays.find(id);
        const PlayTotals totals = played == plays.end() ? PlayTotals{} : played->second;
        const auto voted = votes.find(id);
        const RatingSummary summary = voted == votes.end() ? RatingSummary{} : voted->second;
        contents.push_back({{"id", id},
                            {"name", content["name"]},
                            {"type", content["type"]},
                            {"view", content["view"]},
                            {"plays", totals.plays},
                            {"watched_seconds", totals.watchedMs / 1000.0},
                            {"votes", {{"total", summary.Total()}, {"mean", summary.Mean()}}}});
    }
    std::stable_sort(contents.begin(), contents.end(), [](const Json& a, const Json& b) {
        return a["plays"].get<std::int64_t>() > b["plays"].get<std::int64_t>();
    });
    return ConsoleOk(Json{{"contents", std::move(contents)}});
}

HttpResponse AnalyticsHandlers::Film(const HttpRequest& request, bool picture) const {
    const std::size_t mark = request.target.find('?');
    const auto query = UrlText::FormFields(mark == std::string::npos ? "" : request.target.substr(mark + 1));
    const int id = QueryNumber(query, "id", -1);
    const int from = QueryNumber(query, "from", 0);
    const int to = QueryNumber(query, "to", kWholeFilm);
    if (to <= from) throw ApiError(400, "the query's to must be after its from");
    const LiveCatalog::Snapshot catalog = m_catalog.Current();
    Json record;
    for (const Json& content : catalog.catalog->Listing()) {
        if (content["id"] == id) record = content;
    }
    if (record.is_null()) throw ApiError(404, "content " + std::to_string(id) + " is not in the catalog");
    const FilmViewing viewing = m_store.ViewingOf(id, from, to);
    if (picture) {
        const ViewType view = ViewTypeFromString(record["view"].get<std::string>()).value_or(ViewType::Flat);
        std::optional<std::string> frame;
        if (const std::shared_ptr<const OpenFile> film = m_media.Open(record["media"].get<std::string>())) {
            // The frame at the range's middle, within the film; at its start when the film's
            // length is unknown and the range open.
            const double duration = record.value("duration", 0.0);
            const double end = duration > 0 ? std::min<double>(to, duration) : to < kWholeFilm ? to : from;
            frame = HeatmapPicture::Frame(film->Path(), view, kDefaultFisheyeFov,
                                          std::max<double>(from, (from + end) / 2.0));
        }
        HttpResponse png = HttpResponse::Text(200, "image/png", HeatmapPicture::Png(frame, viewing.heat));
        png.headers.emplace_back("Cache-Control", "no-store");
        return png;
    }
    return ConsoleOk(Json{{"id", id},
                          {"name", record["name"]},
                          {"view", record["view"]},
                          {"plays", viewing.plays},
                          {"mean_watched_share", viewing.meanWatchedShare},
                          {"completion", viewing.completion},
                          {"heat",
                           {{"columns", HeatGrid::kColumns},
                            {"rows", HeatGrid::kRows},
                            {"from", from},
                            {"to", to},
                            {"cells", viewing.heat.counts}}}});
}

}  // namespace QuenbyServer
