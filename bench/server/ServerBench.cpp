// Costs of the content server's store and API, without the network: one vote, the summaries the
// catalog carries (counted from the votes table whenever the answer is built), and a whole
// contents answer of 15 and of 10,000 films: as served while the votes stay the same (the cached
// text), and built anew after each vote.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ApiHandlers.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/StoreFactory.h"

using namespace QuenbyServer;

namespace {

constexpr int kContents = 15;

// A content folder of `contents` tiny films (kContents unless said) and a store in a temporary folder.
class Fixture {
public:
    explicit Fixture(int contents = kContents) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenby-server-bench-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(m_folder / "media");
        std::ofstream catalog(m_folder / "catalog.json");
        catalog << R"({"contents": [)";
        for (int id = 1; id <= contents; ++id) {
            std::ofstream(m_folder / "media" / ("film" + std::to_string(id) + ".mp4")) << "film";
            catalog << (id > 1 ? "," : "") << R"({"id": )" << id << R"(, "name": "Film )" << id
                    << R"(", "view": "mono360", "media": "film)" << id << R"(.mp4", "thumbnail": "film)" << id
                    << R"(.mp4", "tags": ["#live", "#highlights"], "info": "A film."})";
        }
        catalog << "]}";
        catalog.close();
        store = StoreFactory::Open("sqlite:" + (m_folder / "store.db").string());
    }

    ~Fixture() {
        store.reset();
        std::filesystem::remove_all(m_folder);
    }

    // `votes` votes spread over the contents, one per device and content.
    void Vote(int votes) {
        for (int vote = 0; vote < votes; ++vote) {
            const int device = store->RegisterDevice("device-" + std::to_string(vote / kContents), "bench");
            store->CastVote(device, vote % kContents + 1, vote % 5 + 1);
        }
    }

    std::filesystem::path Folder() const { return m_folder; }

    std::unique_ptr<Store> store;

private:
    std::filesystem::path m_folder;
};

void SqliteVote(benchmark::State& state) {
    Fixture fixture;
    const int device = fixture.store->RegisterDevice("bench", "bench");
    int round = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.store->CastVote(device, round % kContents + 1, round % 5 + 1));
        ++round;
    }
}
BENCHMARK(SqliteVote)->Unit(benchmark::kMicrosecond);

// The store's part of VoteLatency: VOTERS threads, each a device, cast 300 votes each through the
// store's one writer, with no connection or TLS in the way. p50 and p99 of one vote; the one-voter
// run is the floor.
void StoreVoteLatency(benchmark::State& state) {
    const int voters = static_cast<int>(state.range(0));
    Fixture fixture;
    std::vector<int> devices;
    for (int index = 0; index < voters; ++index) {
        devices.push_back(fixture.store->RegisterDevice("voter-" + std::to_string(index), "bench"));
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        std::vector<std::vector<double>> perVoter(voters);
        std::vector<std::thread> threads;
        for (int index = 0; index < voters; ++index) {
            threads.emplace_back([&, index] {
                for (int vote = 0; vote < 300; ++vote) {
                    const auto cast = std::chrono::steady_clock::now();
                    fixture.store->CastVote(devices[index], vote % kContents + 1, vote % 5 + 1);
                    perVoter[index].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cast).count());
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const auto& some : perVoter) {
            latencies.insert(latencies.end(), some.begin(), some.end());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}
BENCHMARK(StoreVoteLatency)->Arg(1)->Arg(16)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void SqliteSummaries(benchmark::State& state) {
    Fixture fixture;
    fixture.Vote(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.store->Summaries());
    }
}
BENCHMARK(SqliteSummaries)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

ApiRequest ListRequest() {
    ApiRequest request;
    request.isForm = true;
    request.fields.emplace(
        "JSON", R"({"request_type":"list","no_cache":1,"data":{"owner_id":152,"tags":"","no_pagination":""}})");
    return request;
}

// range(0) films; range(1) 1: a vote before every answer, so each one is built anew.
void ContentsAnswer(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.Vote(1000);
    const bool voteEachTime = state.range(1) == 1;
    const MediaLibrary media(fixture.Folder() / "media");
    const LiveCatalog catalog(fixture.Folder() / "catalog.json", media);
    const ApiHandlers handlers(*fixture.store, catalog, "https://127.0.0.1:8443");
    const ApiRequest request = ListRequest();
    const int device = fixture.store->RegisterDevice("bench", "bench");
    // While the votes stay, every request is answered with the text kept since the first: that one
    // is made before the timing, or a run of one iteration (10,000 films) would time the making.
    if (!voteEachTime) benchmark::DoNotOptimize(handlers.ListContents(request));
    int round = 0;
    for (auto _ : state) {
        if (voteEachTime) {
            state.PauseTiming();
            fixture.store->CastVote(device, 1, ++round % 5 + 1);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(handlers.ListContents(request));
    }
}
BENCHMARK(ContentsAnswer)
    ->ArgNames({"films", "vote_each_time"})
    ->Args({kContents, 0})
    ->Args({kContents, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// The version a film's address names, read from its file for every record of every list.
void MediaVersion(benchmark::State& state) {
    Fixture fixture;
    const MediaLibrary media(fixture.Folder() / "media");
    for (auto _ : state) {
        benchmark::DoNotOptimize(media.Version("film1.mp4"));
    }
}
BENCHMARK(MediaVersion)->Unit(benchmark::kMicrosecond);

}  // namespace
