// The phone list at 10,000 films beside the same scene with 15, against a loopback HTTPS server:
// the time from opening the scene to the list (catalog answer, the items near the screen built; "start_cpu_ms"
// is the main thread's share, without the test server's work of compressing the answer), the memory the
// list holds (the resident memory it added, and the heap in use it added, which the test server's
// freed buffers do not blur), the main thread's CPU time a frame while the wheel scrolls the list (thumbnails
// arriving meanwhile, as in the program), and the time to leave the scene (every download
// aborted, every item torn down). Each film has a thumbnail address of its own (the same picture
// behind each), as in a real catalog. Argument: the number of films.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/BaseEntity.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/curl/CurlWebService.h"
#include "scenes/SceneCatalog.h"
#include "state/GeneralData.h"
#include "support/ClassWideState.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestImages.h"

namespace {

using namespace Quenby;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr float kFrameTime = 1.0f / 60;
constexpr int kScrollFrames = 300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident memory of the process now, in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Heap memory in use now (every thread's, what is freed not counted), in MiB: unlike the resident
// memory, it leaves out what the test server's thread freed after compressing the answer.
double HeapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

std::string Catalog(int films, const std::string& thumbnail) {
    const char* const tags[] = {"#live", "#livevr", "#shortfilm", "#shortfilmvr"};
    Json contents = Json::array();
    for (int i = 1; i <= films; ++i) {
        std::vector<std::string> t{tags[i % 4]};
        if (i % 5 == 0) t.push_back("#highlights");
        contents.push_back({{"id", i},
                            {"name", "Film " + std::to_string(i)},
                            {"type", "VIDEO"},
                            {"is360", false},
                            {"data", "https://127.0.0.1:1/v/" + std::to_string(i) + ".mp4"},
                            {"thumbnail", {{"sizes", {{"medium", thumbnail + "?film=" + std::to_string(i)}}}}},
                            {"tags", t},
                            {"info", "About film " + std::to_string(i)},
                            {"ratings", {{"total", 0}, {"mean", 0}, {"details", Json::object()}}}});
    }
    return Json{{"status", "OK"}, {"data", {{"contents", contents}}}}.dump();
}

EntityState ControllerState(Platform::Engine& engine) {
    Platform::SceneObject* object = engine.FindObject("GameManagerNoVR");
    BaseEntity* controller = object ? object->GetComponent<BaseEntity>() : nullptr;
    return controller ? controller->GetFSMState(EntityState::_GAMEMANAGER_State, FSMstate::Current)
                      : EntityState::GENERIC_None;
}

void BM_PhoneList(benchmark::State& state) {
    Platform::Log::SetConsoleEnabled(false);
    const int films = static_cast<int>(state.range(0));
    Testing::LoopbackHttpsServer server;
    server.Route("/", Testing::LoopbackReply::Html());
    server.Route("/api", Testing::LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})"));
    server.Route("/ws/device/7/ratings", Testing::LoopbackReply::Json(R"({"status":"OK","data":[]})"));
    server.Route("/thumb.jpg", Testing::LoopbackReply::Bytes(Testing::MakeJpeg(320, 180), "image/jpeg"));
    server.Route("/contents/api", Testing::LoopbackReply::Json(Catalog(films, server.Url("/thumb.jpg"))));
    const auto dir = std::filesystem::temp_directory_path() / "quenby-bench-phone";

    for (auto _ : state) {
        Testing::ResetClassWideState();
        std::filesystem::remove_all(dir);
        const double rssBefore = ResidentMiB();
        const double heapBefore = HeapInUseMiB();
        auto engine = std::make_unique<Platform::Engine>();
        engine->SetFolders(Platform::Folders::Under(dir));
        Platform::DeviceProfile device = Platform::DeviceProfile::For(Platform::DeviceKind::Phone);
        engine->SetDevice(device);
        auto web = std::make_unique<Platform::CurlWebService>(
            *engine, Platform::CurlWebOptions{server.CaFile().string(), 30, true});
        GeneralData::serverUrl = server.Url();
        SceneLaunch launch;
        launch.modality = BuildModality::NoVR;
        SceneCatalog::RegisterAll(*engine, launch);

        // Start to catalog: the scene opens, asks the server and builds the list.
        const auto s0 = Clock::now();
        const double sc0 = ThreadCpuSeconds();
        engine->LoadScene(SceneCatalog::FirstScene(launch));
        engine->Start();
        while (ControllerState(*engine) != EntityState::GAMEMANAGER_CatalogNavigation &&
               Clock::now() - s0 < std::chrono::seconds(60))
            engine->RunFrame(kFrameTime);
        engine->RunFrame(kFrameTime);
        const double startSeconds = Seconds(Clock::now() - s0);
        const double startCpu = ThreadCpuSeconds() - sc0;
        if (ControllerState(*engine) != EntityState::GAMEMANAGER_CatalogNavigation) {
            state.SkipWithError("the phone list did not open within 60 s");
            break;
        }
        const double rss = ResidentMiB() - rssBefore;
        const double heap = HeapInUseMiB() - heapBefore;

        // Scrolling: a wheel notch down every frame, the main thread's CPU time counted.
        engine->SetInputSampler([](Platform::Engine& e) { e.GetInput().AddScrollWheel(-1); });
        const double c0 = ThreadCpuSeconds();
        for (int i = 0; i < kScrollFrames; ++i) engine->RunFrame(kFrameTime);
        const double cpuPerFrame = (ThreadCpuSeconds() - c0) / kScrollFrames;
        engine->SetInputSampler(nullptr);

        // Exit: the scene and its downloads go.
        const auto e0 = Clock::now();
        engine.reset();
        const double exitSeconds = Seconds(Clock::now() - e0);
        web.reset();

        state.SetIterationTime(cpuPerFrame);
        state.counters["start_ms"] = startSeconds * 1000;
        state.counters["start_cpu_ms"] = startCpu * 1000;
        state.counters["rss_MiB"] = rss;
        state.counters["heap_MiB"] = heap;
        state.counters["scroll_cpu_ms_per_frame"] = cpuPerFrame * 1000;
        state.counters["exit_ms"] = exitSeconds * 1000;
    }
    Testing::ResetClassWideState();
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_PhoneList)->Arg(15)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
