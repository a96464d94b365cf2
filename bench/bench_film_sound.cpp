// A film's ambisonic sound on its whole way: decoding and rendering cost per second of sound, the
// delay from a turn of the head to the ear with the device's buffer, and how far the sound strays
// from the picture over a film played by libmpv.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include <time.h>

#include "platform/audio/FilmSpatialSound.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/media/LibavAmbisonicTrack.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/render/Camera.h"
#include "platform/sdl/SdlSoundOutput.h"
#include "platform/sofa/SofaHrtf.h"
#include "platform/video/VideoPlayer.h"
#include "support/EarBalance.h"
#include "support/KeepingSoundOutput.h"
#include "support/Process.h"

namespace {

using namespace Quenby;
using namespace std::chrono_literals;
using Platform::FilmSpatialSound;

constexpr int kRate = FilmSpatialSound::kSampleRate;
constexpr int kFilmSeconds = 20;

const Platform::HrirSet& Responses() {
    static const Platform::HrirSet set = Platform::SofaHrtf::Load(
        Platform::SofaHrtf::DefaultFile(), kRate, Platform::AmbisonicBinauralRenderer::SpeakerDirections());
    return set;
}

// A 20 s 360° film with Opus first-order ambisonic sound: a tone from the left.
const std::string& Film() {
    static const std::string url = [] {
        const auto file = std::filesystem::temp_directory_path() / "quenby-bench-ambisonic.mkv";
        const std::string d = std::to_string(kFilmSeconds);
        Testing::ProcessResult made = Testing::RunProcess(
            "/usr/bin/ffmpeg", {"-hide_banner",
                                "-loglevel",
                                "error",
                                "-nostdin",
                                "-y",
                                "-f",
                                "lavfi",
                                "-i",
                                "testsrc2=s=512x256:r=30:d=" + d,
                                "-f",
                                "lavfi",
                                "-i",
                                "aevalsrc=0.2*sin(2*PI*2000*t)|0.2*sin(2*PI*2000*t)|0|0:s=48000:d=" + d,
                                "-c:v",
                                "libx264",
                                "-preset",
                                "veryfast",
                                "-pix_fmt",
                                "yuv420p",
                                "-c:a",
                                "libopus",
                                "-mapping_family",
                                "2",
                                "-b:a",
                                "128k",
                                file.string()});
        if (made.exitCode != 0) throw std::runtime_error("ffmpeg could not make the film: " + made.err);
        return "file://" + file.string();
    }();
    return url;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// The CPU of one second of sound: decoding the four channels and rendering them to two ears in
// the device's blocks, on one thread.
void BM_FilmSoundSecond_DecodeAndRender(benchmark::State& state) {
    Platform::AmbisonicBinauralRenderer renderer(Responses());
    std::vector<float> in(4 * kRate), out(2 * kRate);
    constexpr std::size_t kBlock = Platform::SdlSoundOutput::kBufferFrames;
    double cpuMs = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        Platform::LibavAmbisonicTrack track;
        if (std::string refused = track.Open(Film(), kRate, true); !refused.empty()) {
            state.SkipWithError(refused.c_str());
            return;
        }
        for (int second = 0; second < kFilmSeconds; ++second) {
            const std::size_t got = track.Read(in.data(), kRate);
            for (std::size_t f = 0; f + kBlock <= got; f += kBlock)
                renderer.Render(in.data() + 4 * f, kBlock, out.data() + 2 * f);
        }
        benchmark::DoNotOptimize(out.data());
        cpuMs += ThreadCpuMs() - start;
    }
    state.counters["cpu_ms_per_sound_second"] = cpuMs / double(state.iterations()) / kFilmSeconds;
}
BENCHMARK(BM_FilmSoundSecond_DecodeAndRender)->Unit(benchmark::kMillisecond)->Iterations(3);

// Plays the film on libmpv (no picture, no sound of its own) with its sound through a sink pulled
// like SDL's device, the head of `camera` turned by `turn` when asked.
struct FilmRun {
    Platform::Engine engine;
    std::shared_ptr<Testing::KeptSound> kept = std::make_shared<Testing::KeptSound>();
    Platform::SceneObject* camera = nullptr;
    Platform::VideoPlayer* player = nullptr;

    FilmRun() {
        Platform::MpvOptions options;
        options.output = Platform::VideoOutput::None;
        engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
        engine.SetFilmSoundFactory([this] {
            return std::make_unique<FilmSpatialSound>(std::make_unique<Platform::LibavAmbisonicTrack>(),
                                                      std::make_unique<Testing::KeepingSoundOutput>(kept), Responses());
        });
        engine.RegisterScene("Bench", [this](Platform::Scene& scene) {
            camera = &scene.CreateRoot("Head");
            camera->AddComponent<Platform::Camera>();
            player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
        });
        engine.LoadScene("Bench");
        engine.Start();
        player->onReady = [this] { player->Play(); };
        player->Load(Film(), Platform::FilmSoundTrack::Ambisonic);
    }
    template <class Done>
    void RunUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + 120s;
        while (!done() && std::chrono::steady_clock::now() < limit) engine.RunFrame(1.0f / 60);
    }
};

// From a turn of the head (90 degrees to the left, towards the tone) in the frame loop until the
// ears are within 1 dB, counted in the sound kept after the turn 1 ms at a time, plus the device's
// buffer that sound then waits in.
void BM_HeadToEarDelay(benchmark::State& state) {
    FilmRun run;
    run.RunUntil([&] { return run.kept->Frames() >= std::size_t(kRate); });
    constexpr std::size_t kStep = kRate / 1000;
    double totalMs = 0, worstMs = 0;
    int turns = 0;
    for (auto _ : state) {
        run.camera->GetTransform().SetRotation(Platform::Quat::Identity());
        const std::size_t back = run.kept->Frames() + kRate / 5;
        run.RunUntil([&] { return run.kept->Frames() >= back; });
        const std::size_t from = run.kept->Frames();
        run.camera->GetTransform().SetRotation(Platform::Quat::Euler(0, -90, 0));
        run.RunUntil([&] { return run.kept->Frames() >= from + kRate / 5; });
        std::size_t heard = from;
        while (heard + kStep < from + kRate / 5 &&
               std::abs(Testing::LeftOverRightDb(run.kept->Slice(heard, kStep))) >= 1)
            heard += kStep;
        const double ms = 1000.0 * double(heard + kStep - from + Testing::KeepingSoundOutput::kBlock) / kRate;
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++turns;
    }
    state.counters["head_to_ear_ms"] = totalMs / turns;
    state.counters["worst_head_to_ear_ms"] = worstMs;
    state.counters["device_buffer_frames"] = double(Testing::KeepingSoundOutput::kBlock);
}
BENCHMARK(BM_HeadToEarDelay)->Unit(benchmark::kMillisecond)->Iterations(10);

// The sound's lead over the picture across the whole film, measured at each new video frame.
void BM_PictureSoundDrift(benchmark::State& state) {
    for (auto _ : state) {
        FilmRun run;
        double worst = 0, last = 0, sum = 0;
        int samples = 0;
        run.RunUntil([&] {
            const FilmSpatialSound* sound = run.player->SpatialSound();
            if (sound && run.player->Position() > 1000) {
                last = sound->LeadMs();
                worst = std::max(worst, std::abs(last));
                sum += std::abs(last);
                ++samples;
            }
            return run.player->State() == Platform::VideoState::End;
        });
        state.counters["worst_lead_ms"] = worst;
        state.counters["mean_abs_lead_ms"] = samples ? sum / samples : 0;
        state.counters["last_lead_ms"] = last;
    }
}
BENCHMARK(BM_PictureSoundDrift)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
