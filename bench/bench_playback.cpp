// Our video player on libmpv beside the mpv command on the same files, in the same run:
// - decoding a 20 s 3840x1920 equirectangular film without output, as fast as it goes (frames per
//   second; aim: at least 0.95 of the command's);
// - time to the first frame of that film streamed over HTTPS from quenby-server, from a fresh
//   player (the command: a fresh process showing one frame, without the ytdl hook our player
//   leaves off too; aim: at most 1.1 of its time).
// The command's times include its process start and exit.
// The film comes from `scripts/make-demo-content --bench-film` (scripts/bench makes it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/video/VideoPlayer.h"
#include "support/ContentServerProcess.h"
#include "support/Process.h"

namespace {

using namespace Quenby;
using Clock = std::chrono::steady_clock;

constexpr const char* kFilm = "media/bench/equirect-4k.mp4";
constexpr double kFilmFrames = 20 * 30;

std::filesystem::path Film() {
    auto film = Testing::ContentServerProcess::ContentDir() / kFilm;
    if (!std::filesystem::exists(film))
        throw std::runtime_error(film.string() + " is missing: run scripts/make-demo-content --bench-film " +
                                 Testing::ContentServerProcess::ContentDir().string());
    return film;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A fresh engine with one player whose backend has `options`; plays `url` from ready on and
// returns the seconds from Load to `until` (the first frame or the end), and to the first frame
// in `firstFrame`.
enum class Until { FirstFrame, End };
double PlayOnce(double& firstFrame, const Platform::MpvOptions& options, const std::string& url, Until until) {
    Platform::Engine engine;
    engine.SetFolders(Platform::Folders::Under(std::filesystem::temp_directory_path() / "quenby-bench-playback"));
    engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
    Platform::VideoPlayer* player = nullptr;
    engine.RegisterScene("Bench", [&](Platform::Scene& scene) {
        player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
    });
    engine.LoadScene("Bench");
    engine.Start();
    engine.RunFrame(1.0f / 60);
    bool done = false, failed = false;
    player->onReady = [&] { player->Play(); };
    Clock::time_point start = Clock::now();
    player->onFirstFrameReady = [&] {
        firstFrame = Seconds(Clock::now() - start);
        done = done || until == Until::FirstFrame;
    };
    player->onEnd = [&] { done = true; };
    player->onError = [&](int, int) { done = failed = true; };
    if (std::string refused = player->Load(url); !refused.empty()) throw std::runtime_error(refused);
    while (!done) {
        engine.RunFrame(1.0f / 60);
        // Untimed, the player does not hold frames to wall time: leave the cores to the decoder.
        if (options.untimed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (failed) throw std::runtime_error("the player could not play " + url);
    return Seconds(Clock::now() - start);
}

double RunMpvCommand(benchmark::State& state, const std::vector<std::string>& args) {
    Clock::time_point start = Clock::now();
    Testing::ProcessResult r = Testing::RunProcess("/usr/bin/mpv", args);
    if (r.exitCode != 0) state.SkipWithError(("mpv failed: " + r.err).c_str());
    return Seconds(Clock::now() - start);
}

// One server for the time-to-first-frame pair.
Testing::ContentServerProcess& Server() {
    static std::optional<Testing::ContentServerProcess> server;
    if (!server) {
        auto store = std::filesystem::temp_directory_path() / "quenby-bench-playback-store";
        std::filesystem::create_directories(store);
        server.emplace(store);
    }
    return *server;
}

// Each iteration decodes the film with our player, then with the command, so that both meet the
// same load of the machine. The reported time is ours; "ratio" is our frame rate over the command's,
// both counted from their first frame.
void BM_DecodeUntimed(benchmark::State& state) {
    Platform::Log::SetConsoleEnabled(false);
    Platform::MpvOptions options;
    options.output = Platform::VideoOutput::None;
    options.untimed = true;
    const std::string film = Film().string();
    double ours = 0, oursStart = 0, theirs = 0, start = 0;
    for (auto _ : state) {
        double first = 0;
        double s = PlayOnce(first, options, "file://" + film, Until::End);
        state.SetIterationTime(s);
        ours += s;
        oursStart += first;
        theirs += RunMpvCommand(state, {"--no-config", "--vo=null", "--ao=null", "--untimed", film});
        start += RunMpvCommand(state, {"--no-config", "--vo=null", "--ao=null", "--frames=1", film});
    }
    double n = double(state.iterations());
    state.counters["fps"] = kFilmFrames * n / ours;
    state.counters["mpv_fps"] = kFilmFrames * n / theirs;
    // The headline compares running with running: both without what comes before the first
    // frame (for the command: the time of a one-frame run, its process start and exit included).
    state.counters["ratio"] = (theirs - start) / (ours - oursStart);
    // Our player in a running program against the command's whole process.
    state.counters["ratio_with_process_start"] = theirs / ours;
}
BENCHMARK(BM_DecodeUntimed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Each iteration: a fresh player to the first frame of the film streamed over HTTPS, then a fresh
// mpv process showing one frame of it. "ratio" is our time over the command's.
void BM_FirstFrameOverHttps(benchmark::State& state) {
    Platform::Log::SetConsoleEnabled(false);
    Film();
    Platform::MpvOptions options;
    options.output = Platform::VideoOutput::None;
    options.caFile = Testing::ContentServerProcess::CaFile();
    const std::string url = Server().Url() + "/" + kFilm;
    const std::string ca = "--tls-ca-file=" + Testing::ContentServerProcess::CaFile();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        double first = 0;
        double s = PlayOnce(first, options, url, Until::FirstFrame);
        state.SetIterationTime(s);
        ours += s;
        theirs += RunMpvCommand(
            state, {"--no-config", "--ytdl=no", "--vo=null", "--ao=null", "--frames=1", "--tls-verify=yes", ca, url});
    }
    double n = double(state.iterations());
    state.counters["mpv_ms"] = 1000 * theirs / n;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_FirstFrameOverHttps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
