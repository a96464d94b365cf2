// The cost of head-turned ambisonic sound beside plain stereo, per second of sound, and how long
// a turn of the head takes to be heard.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AmbisonicBinauralRenderer.h"
#include "platform/sofa/SofaHrtf.h"

namespace {

using Quenby::Platform::AmbisonicBinauralRenderer;
using Quenby::Platform::SofaHrtf;

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 480;  // 10 ms

AmbisonicBinauralRenderer MakeRenderer() {
    return AmbisonicBinauralRenderer(
        SofaHrtf::Load(SofaHrtf::DefaultFile(), kRate, AmbisonicBinauralRenderer::SpeakerDirections()));
}

// One second of noise from the left (AmbiX W, Y, Z, X) or as plain stereo.
std::vector<float> Noise(int channels) {
    std::vector<float> out;
    std::uint32_t seed = 7;
    for (int i = 0; i < kRate; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float s = 0.25f * (static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f);
        if (channels == 4)
            out.insert(out.end(), {s, s, 0.0f, 0.0f});
        else
            out.insert(out.end(), {s, s});
    }
    return out;
}

// One second of sound rendered block by block, the head turning a little every block as it does
// every frame.
void BM_SoundSecond_Ambisonic(benchmark::State& state) {
    AmbisonicBinauralRenderer renderer = MakeRenderer();
    const std::vector<float> in = Noise(4);
    std::vector<float> out(2 * kRate);
    float yaw = 0;
    for (auto _ : state) {
        for (std::size_t f = 0; f < kRate; f += kBlock) {
            renderer.SetHeadOrientation(yaw += 0.5f, 0, 0);
            renderer.Render(in.data() + 4 * f, kBlock, out.data() + 2 * f);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SoundSecond_Ambisonic)->Unit(benchmark::kMillisecond);

// The baseline: plain stereo handed on with its volume, as head-locked sound is.
void BM_SoundSecond_PlainStereo(benchmark::State& state) {
    const std::vector<float> in = Noise(2);
    std::vector<float> out(2 * kRate);
    for (auto _ : state) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.8f * in[i];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SoundSecond_PlainStereo)->Unit(benchmark::kMillisecond);

double LeftOverRightDb(const std::vector<float>& block) {
    double l = 0, r = 0;
    for (std::size_t i = 0; i < block.size(); i += 2) {
        l += double(block[i]) * block[i];
        r += double(block[i + 1]) * block[i + 1];
    }
    return 10 * std::log10((l + 1e-30) / (r + 1e-30));
}

// The head turns 90 degrees to the left towards a source at the left; counted in sound from the
// turn until the ears are within 1 dB (the source is in front), in 1 ms steps after one block.
void BM_HeadToSoundDelay(benchmark::State& state) {
    const std::vector<float> in = Noise(4);
    double delayMs = 0;
    for (auto _ : state) {
        AmbisonicBinauralRenderer renderer = MakeRenderer();
        std::vector<float> out(2 * kBlock);
        for (std::size_t f = 0; f < kRate / 4; f += kBlock) renderer.Render(in.data() + 4 * f, kBlock, out.data());
        renderer.SetHeadOrientation(90, 0, 0);
        const std::size_t step = kRate / 1000;
        std::size_t heard = 0, f = kRate / 4;
        out.resize(2 * step);
        while (f + step <= std::size_t(kRate)) {
            renderer.Render(in.data() + 4 * f, step, out.data());
            f += step;
            heard += step;
            if (std::abs(LeftOverRightDb(out)) < 1.0) break;
        }
        delayMs = 1000.0 * double(heard) / kRate;
    }
    state.counters["head_to_sound_ms"] = delayMs;
    state.counters["block_ms"] = 1000.0 * double(kBlock) / kRate;
}
BENCHMARK(BM_HeadToSoundDelay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
