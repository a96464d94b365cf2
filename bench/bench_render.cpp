// The renderer's frame time at 1920 x 1080, each case beside a bare clear-and-finish loop of the
// same OpenGL context in the same run (the counter "x_bare" is the ratio): a headset room with 500
// catalog items (thumbnail, title, progress bar each) on a world-space canvas, and a playing 4K
// 360-degree film on the inside of a sphere, its frames rendered by libmpv's OpenGL render API into
// the sphere's texture (the film comes from scripts/make-demo-content --bench-film), and the same
// film on the mesh of each other layout (counter "x_sphere": the ratio to the equirectangular
// sphere; the goal is at most 1.2), and all of them in turn on the same playing film, one frame
// each, for a ratio a changing machine load does not bend; and the room left alone, drawn only
// when its picture changes, as the window draws.
// Off screen through EGL, so it runs on any machine with Mesa (llvmpipe without a GPU).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/gl/GlRenderTarget.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/OffscreenCapture.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"

namespace {

using namespace Quenby::Platform;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kItems = 500;
constexpr float kFrameTime = 1.0f / 60;

SceneObject& Element(SceneObject& parent, Vec2 anchorMin, Vec2 anchorMax) {
    SceneObject& o = parent.AddChild("Element");
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    return o;
}

void BuildRoom(Scene& scene) {
    scene.CreateRoot("Camera").AddComponent<Camera>();
    SceneObject& root = scene.CreateRoot("Room");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    canvas.Rect().SetRootSize({2500, 2000});
    root.GetTransform().SetPosition({0, 0, 2});
    root.GetTransform().SetLocalScale(Vec3::One() / 800.0f);
    std::vector<std::shared_ptr<Texture2D>> thumbnails;
    for (int i = 0; i < 50; ++i) {
        auto t = std::make_shared<Texture2D>(128, 72, TextureFormat::RGBA32, true);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 128; ++x)
                t->SetPixel(x, y,
                            {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3),
                             static_cast<std::uint8_t>(i * 5), 255});
        t->Apply(true);
        thumbnails.push_back(t);
    }
    for (int i = 0; i < kItems; ++i) {
        const float x = static_cast<float>(i % 25) / 25, y = static_cast<float>(i / 25) / 20;
        SceneObject& item = Element(root, {x, y}, {x + 0.038f, y + 0.048f});
        item.AddComponent<Image>().texture = thumbnails[static_cast<std::size_t>(i) % thumbnails.size()];
        Text& title = Element(item, {0, 0}, {1, 0.3f}).AddComponent<Text>();
        title.text = "Content " + std::to_string(i) + " - <size=20>Night Train</size>";
        title.fontSize = 14;
        Image& bar = Element(item, {0, 0.9f}, {1, 1}).AddComponent<Image>();
        bar.type = ImageType::Filled;
        bar.fillMethod = FillMethod::Horizontal;
        bar.fillAmount = static_cast<float>(i % 10) / 10;
        bar.color = {0.3f, 0.7f, 0.4f, 1};
    }
}

// The 4K equirectangular film scripts/bench makes beside the demo content.
std::filesystem::path BenchFilm() {
    return std::filesystem::path(QUENBY_BINARY_DIR) / "e2e-content/media/bench/equirect-4k.mp4";
}

VideoPlayer* g_player = nullptr;
MeshRenderer* g_filmRenderer = nullptr;
// The film's mesh and whether beyond its picture is black (a 180° film), set by each case.
MeshKind g_filmMesh = MeshKind::SphereInside;
bool g_filmBlackOutside = false;

void BuildFilm(Scene& scene) {
    scene.CreateRoot("Camera").AddComponent<Camera>();
    SceneObject& sphere = scene.CreateRoot("Sphere");
    sphere.GetTransform().SetLocalScale(Vec3::One() * 20);
    auto& renderer = sphere.AddComponent<MeshRenderer>();
    renderer.mesh = g_filmMesh;
    renderer.material = std::make_shared<Material>();
    renderer.material->blackOutsidePicture = g_filmBlackOutside;
    g_filmRenderer = &renderer;
    g_player = &scene.CreateRoot("Player").AddComponent<VideoPlayer>();
    g_player->targetMaterials.push_back(renderer.material);
}

// One engine on a 1920 x 1080 screen with the off-screen renderer, drawing every frame.
struct Bench {
    explicit Bench(void (*build)(Scene&)) : capture(engine) {
        Log::SetConsoleEnabled(false);
        engine.SetFolders(Folders::Under(std::filesystem::temp_directory_path() / "quenby-bench-render"));
        DeviceProfile device = DeviceProfile::For(DeviceKind::Desktop);
        engine.SetDevice(device);
        renderer = &capture.Renderer();
        target.Bind(kWidth, kHeight);
        if (build) {
            engine.RegisterScene("Bench", build);
            engine.LoadScene("Bench");
        }
        engine.Start();
        engine.SetDrawer([this](Engine& e) { renderer->Render(e, target.Name(), kWidth, kHeight); });
    }
    Engine engine;
    OffscreenCapture capture;
    GlRenderer* renderer = nullptr;
    GlRenderTarget target;
};

// Mean seconds per frame of the bare loop; it runs first, so the other cases compare with it.
double g_bareSeconds = 0;

// Runs `step` once per iteration until the frame is finished and answers the mean seconds.
template <typename Step>
double Measure(benchmark::State& state, Step step) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step();
        // The frame is done when the GPU (or llvmpipe) has finished it, as a swap waits for it.
        glFinish();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / static_cast<double>(state.iterations());
}

void Compare(benchmark::State& state, double seconds) {
    state.counters["ms"] = seconds * 1000;
    if (g_bareSeconds > 0) state.counters["x_bare"] = seconds / g_bareSeconds;
}

void BM_BareClearAndFinish(benchmark::State& state) {
    Bench bench(nullptr);
    g_bareSeconds = Measure(state, [&] {
        bench.target.Bind(kWidth, kHeight);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    });
    state.counters["ms"] = g_bareSeconds * 1000;
}
BENCHMARK(BM_BareClearAndFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Room500Items(benchmark::State& state) {
    Bench bench(BuildRoom);
    bench.engine.RunFrame(kFrameTime);  // textures uploaded, glyphs rasterised
    Compare(state, Measure(state, [&] { bench.engine.RunFrame(kFrameTime); }));
    state.counters["elements"] = static_cast<double>(bench.renderer->ElementCount());
}
BENCHMARK(BM_Room500Items)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same room left alone, drawn as the window draws: only when the picture changed. The frame
// costs what finding out costs; "core_percent_at_60Hz" is the share of a core an idle window takes.
void BM_Room500ItemsIdle(benchmark::State& state) {
    Bench bench(BuildRoom);
    bool drew = false;
    bench.engine.SetDrawer(
        [&](Engine& e) { drew = bench.renderer->RenderIfChanged(e, bench.target.Name(), kWidth, kHeight); });
    bench.engine.RunFrame(kFrameTime);
    long draws = 0;
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const double seconds = Measure(state, [&] {
        bench.engine.RunFrame(kFrameTime);
        draws += drew;
    });
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    const double cpu =
        (static_cast<double>(c1.tv_sec - c0.tv_sec) + static_cast<double>(c1.tv_nsec - c0.tv_nsec) * 1e-9) /
        static_cast<double>(state.iterations());
    Compare(state, seconds);
    // From the main thread's CPU time, which a busy machine does not inflate as it does wall time.
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["core_percent_at_60Hz"] = cpu * 60 * 100;
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_Room500ItemsIdle)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mean seconds per frame of the equirectangular sphere, which runs before the other layouts.
double g_sphereSeconds = 0;

// Plays the bench film in BENCH through libmpv's OpenGL output until its frames come, so that each
// measured frame draws the newest one; false, with the reason given to STATE, when it does not play.
bool PlayBenchFilm(benchmark::State& state, Bench& bench) {
    MpvOptions options;
    options.output = VideoOutput::OpenGL;
    bench.engine.SetVideoBackendFactory([options] { return std::make_unique<MpvVideoBackend>(options); });
    g_player->onReady = [] { g_player->Play(); };
    if (!g_player->Load("file://" + BenchFilm().string()).empty()) {
        state.SkipWithError("the player refused the bench film");
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_player->State() != VideoState::Playing && std::chrono::steady_clock::now() < deadline)
        bench.engine.RunFrame(kFrameTime);
    for (int i = 0; i < 30; ++i) bench.engine.RunFrame(kFrameTime);
    if (g_player->State() != VideoState::Playing) {
        state.SkipWithError("the bench film does not play");
        return false;
    }
    return true;
}

void BM_Film4K(benchmark::State& state, MeshKind mesh, bool blackOutside) {
    g_filmMesh = mesh;
    g_filmBlackOutside = blackOutside;
    if (!std::filesystem::exists(BenchFilm())) {
        state.SkipWithError("no bench film: scripts/bench makes it (scripts/make-demo-content --bench-film)");
        return;
    }
    Bench bench(BuildFilm);
    if (!PlayBenchFilm(state, bench)) return;
    const double seconds = Measure(state, [&] { bench.engine.RunFrame(kFrameTime); });
    Compare(state, seconds);
    state.counters["fps"] = 1 / seconds;
    if (mesh == MeshKind::SphereInside) g_sphereSeconds = seconds;
    if (g_sphereSeconds > 0) state.counters["x_sphere"] = seconds / g_sphereSeconds;
}
// The same playing film drawn on every layout in turn, one frame each per iteration, so that a
// machine whose load changes meanwhile weighs on every layout alike: "x_sphere_LAYOUT" is the
// layout's total frame time over the sphere's in the same iterations (the goal: at most 1.2).
void BM_Film4KLayoutsInTurn(benchmark::State& state) {
    struct Layout {
        const char* name;
        MeshKind mesh;
        bool blackOutside;
    };
    constexpr Layout kLayouts[] = {{"sphere", MeshKind::SphereInside, false},
                                   {"halfsphere", MeshKind::HalfSphereInside, true},
                                   {"fisheye", MeshKind::FisheyeInside, true},
                                   {"cubemap", MeshKind::CubemapInside, false}};
    if (!std::filesystem::exists(BenchFilm())) {
        state.SkipWithError("no bench film: scripts/bench makes it (scripts/make-demo-content --bench-film)");
        return;
    }
    g_filmMesh = MeshKind::SphereInside;
    g_filmBlackOutside = false;
    Bench bench(BuildFilm);
    if (!PlayBenchFilm(state, bench)) return;
    MeshRenderer& film = *g_filmRenderer;
    double seconds[std::size(kLayouts)] = {};
    for (auto _ : state)
        for (std::size_t k = 0; k < std::size(kLayouts); ++k) {
            film.mesh = kLayouts[k].mesh;
            film.material->blackOutsidePicture = kLayouts[k].blackOutside;
            const auto start = std::chrono::steady_clock::now();
            bench.engine.RunFrame(kFrameTime);
            glFinish();
            seconds[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    const double frames = static_cast<double>(state.iterations());
    for (std::size_t k = 0; k < std::size(kLayouts); ++k) {
        state.counters[std::string("ms_") + kLayouts[k].name] = seconds[k] / frames * 1000;
        if (k > 0) state.counters[std::string("x_sphere_") + kLayouts[k].name] = seconds[k] / seconds[0];
    }
}
BENCHMARK(BM_Film4KLayoutsInTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(BM_Film4K, equirect360, MeshKind::SphereInside, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Film4K, halfsphere180, MeshKind::HalfSphereInside, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Film4K, fisheye180, MeshKind::FisheyeInside, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Film4K, cubemap360, MeshKind::CubemapInside, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
