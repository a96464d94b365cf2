// Audience analytics on the server: viewing sessions ingested per second through the API (a whole
// 60 s session of a 360° film: twelve 5 s batches of twenty samples, checked and stored in one
// call) on SQLite and PostgreSQL, and the heatmap of a film watched in 10,000 sessions: the
// store's sums for a time range, and the PNG drawn over a frame that ffmpeg takes from the film.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ApiHandlers.h"
#include "core/HeatmapPicture.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/StoreFactory.h"
#include "core/ToolRun.h"
#include "support/server/TempFolder.h"
#include "support/server/TestStores.h"

using namespace QuenbyServer;

namespace {

constexpr int kFilm = 1;
constexpr int kSessionSeconds = 60;

// A content folder with one short 360° film (made by ffmpeg) and a store of the given kind.
class ViewingFixture {
    TempFolder m_folder;  // first: it outlives the store in it

public:
    explicit ViewingFixture(const std::string& kind) {
        std::filesystem::create_directories(m_folder.Path() / "media");
        film = m_folder.Path() / "media" / "film.mp4";
        ToolRun::Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                      "testsrc2=size=1440x720:rate=30:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-y",
                      film.string()});
        std::ofstream(m_folder.Path() / "catalog.json")
            << R"({"contents": [{"id": 1, "name": "Film", "view": "mono360", "media": "film.mp4", "thumbnail": "film.mp4", "tags": [], "info": ""}]})";
        url = TestStores::NewUrl(kind, m_folder, skipReason);
        if (url.empty()) return;
        store = StoreFactory::Open(url);
        media = std::make_unique<MediaLibrary>(m_folder.Path() / "media");
        catalog = std::make_unique<LiveCatalog>(m_folder.Path() / "catalog.json", *media);
        api = std::make_unique<ApiHandlers>(*store, *catalog, "https://127.0.0.1:8443");
        device = std::to_string(store->RegisterDevice("bench", "Handheld"));
    }

    // The JSON of session `number`: its twelve batches, the head turning slowly from `number`'s side.
    static std::string Session(long number) {
        char id[33];
        std::snprintf(id, sizeof id, "%032lx", number);
        nlohmann::json batches = nlohmann::json::array();
        for (int batch = 0; batch < kSessionSeconds / 5; ++batch) {
            nlohmann::json samples = nlohmann::json::array();
            for (int i = 0; i < 20; ++i) {
                const double seconds = batch * 5 + i * 0.25;
                samples.push_back({seconds, static_cast<double>((number * 37 + batch * 10 + i) % 360 - 180),
                                   static_cast<double>(number % 60 - 30)});
            }
            batches.push_back({{"session_id", id},
                               {"content_id", kFilm},
                               {"started_at", 1767000000},
                               {"watched_ms", (batch + 1) * 5000},
                               {"duration_ms", kSessionSeconds * 1000},
                               {"state", batch == kSessionSeconds / 5 - 1 ? "ended" : "playing"},
                               {"first_sample", batch * 20},
                               {"samples", std::move(samples)}});
        }
        return nlohmann::json{{"sessions", std::move(batches)}}.dump();
    }

    std::filesystem::path film;
    std::string url;
    std::string skipReason;
    std::unique_ptr<Store> store;
    std::unique_ptr<MediaLibrary> media;
    std::unique_ptr<LiveCatalog> catalog;
    std::unique_ptr<ApiHandlers> api;
    std::string device;
};

void IngestSessions(benchmark::State& state, const std::string& kind) {
    ViewingFixture fixture(kind);
    if (fixture.url.empty()) {
        state.SkipWithError(fixture.skipReason.c_str());
        return;
    }
    long number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ApiRequest request{true, {{"JSON", ViewingFixture::Session(++number)}}};
        state.ResumeTiming();
        const ApiReply reply = fixture.api->RecordViewing(fixture.device, request);
        if (reply.status != 200) state.SkipWithError(reply.body->c_str());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["sessions_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(IngestSessions, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(IngestSessions, postgresql, std::string("postgresql"))->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 sessions of the film, stored once for the heatmap benchmarks.
ViewingFixture& WatchedTenThousandTimes() {
    static ViewingFixture fixture("sqlite");
    static const bool filled = [] {
        for (long number = 1; number <= 10000; ++number) {
            fixture.api->RecordViewing(fixture.device, ApiRequest{true, {{"JSON", ViewingFixture::Session(number)}}});
        }
        return true;
    }();
    benchmark::DoNotOptimize(filled);
    return fixture;
}

// The store's part: plays, completion and the heat of a 20 s range.
void HeatOf10000Sessions(benchmark::State& state) {
    ViewingFixture& fixture = WatchedTenThousandTimes();
    for (auto _ : state) {
        const FilmViewing viewing = fixture.store->ViewingOf(kFilm, 10, 30);
        if (viewing.plays != 10000) state.SkipWithError("the sessions were not all stored");
        benchmark::DoNotOptimize(viewing.heat.Total());
    }
}
BENCHMARK(HeatOf10000Sessions)->Unit(benchmark::kMillisecond);

// The whole heatmap picture as the console gets it: the sums, the frame from ffmpeg, the PNG.
void HeatmapPictureOf10000Sessions(benchmark::State& state) {
    ViewingFixture& fixture = WatchedTenThousandTimes();
    for (auto _ : state) {
        const FilmViewing viewing = fixture.store->ViewingOf(kFilm, 0, 2);
        const auto frame = HeatmapPicture::Frame(fixture.film, ViewType::Mono360, 180, 1);
        if (!frame) state.SkipWithError("ffmpeg made no frame");
        benchmark::DoNotOptimize(HeatmapPicture::Png(frame, viewing.heat).size());
    }
}
BENCHMARK(HeatmapPictureOf10000Sessions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
