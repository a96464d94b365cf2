// 100 thumbnails through the download queue from a loopback HTTPS server, beside two floors
// measured in the same run: the network's (the curl command fetching the same 100 addresses one
// after another on one connection) and our own (the same fetches through web requests, decoded as
// images, each sent as soon as the one before is done, with no queue). Argument: the runtime's way of running frames:
// 1, headless (frames back to back, the web service holding each to its frame time while
// transfers run); 0, the window (frames at 60 a second, sleeping in between until the next frame
// or a background service's wake-up, as SdlWindowRuntime does).

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "net/DownloadManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/curl/CurlWebService.h"
#include "platform/web/WebRequest.h"
#include "state/GeneralData.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestImages.h"

namespace {

using namespace Quenby;
using Clock = std::chrono::steady_clock;

constexpr int kThumbnails = 100;
constexpr float kFrameTime = 1.0f / 60;

class QueueDriver : public Platform::Component {
protected:
    void Update() override { DownloadManager::Update(); }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What the window's event wait does: sleeps until a deadline unless woken first.
class Sleeper {
public:
    void Wake() {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_ready.notify_one();
    }
    void SleepUntil(Clock::time_point when) {
        std::unique_lock lock(m_mutex);
        m_ready.wait_until(lock, when, [&] { return m_woken; });
        m_woken = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_woken = false;
};

// The curl command fetching every address in turn on one connection; seconds, or -1 on failure.
double CurlSeconds(const Testing::LoopbackHttpsServer& server, const std::string& pathPrefix) {
    std::string command = "curl -s --cacert '" + server.CaFile().string() + "'";
    for (int i = 0; i < kThumbnails; ++i)
        command += " -o /dev/null '" + server.Url(pathPrefix + std::to_string(i) + ".jpg") + "'";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    return status == 0 ? Seconds(Clock::now() - start) : -1;
}

void BM_ThumbnailQueue(benchmark::State& state) {
    Platform::Log::SetConsoleEnabled(false);
    const bool headless = state.range(0) != 0;
    state.SetLabel(headless ? "headless" : "window");
    for (auto _ : state) {
        Testing::LoopbackHttpsServer server;
        const std::string jpeg = Testing::MakeJpeg(320, 180);
        auto url = [&](int i) { return server.Url("/thumb/" + std::to_string(i) + ".jpg"); };
        for (int i = 0; i < kThumbnails; ++i)
            server.Route("/thumb/" + std::to_string(i) + ".jpg", Testing::LoopbackReply::Bytes(jpeg, "image/jpeg"));

        const auto dir = std::filesystem::temp_directory_path() / "quenby-bench-downloads";
        Platform::Engine engine;
        engine.SetFolders(Platform::Folders::Under(dir));
        DownloadManager::Reset();
        engine.RegisterScene("Bench",
                             [](Platform::Scene& scene) { scene.CreateRoot("Driver").AddComponent<QueueDriver>(); });
        engine.LoadScene("Bench");
        engine.Start();

        const double curl = CurlSeconds(server, "/thumb/");
        if (curl < 0) state.SkipWithError("the curl command failed");

        // Our own floor: the same fetches through web requests, each sent as soon as the one
        // before is done, the frames waiting for the answers rather than spinning.
        double backToBack = 0;
        {
            Platform::CurlWebService web(engine, Platform::CurlWebOptions{server.CaFile().string(), 30, true});
            engine.RunFrame(kFrameTime);
            const auto b0 = Clock::now();
            for (int i = 0; i < kThumbnails; ++i) {
                Platform::WebRequest request = Platform::WebRequest::GetImage(url(i));
                request.Send();
                while (!request.IsDone()) engine.RunFrame(kFrameTime);
                if (!request.Image()) state.SkipWithError(request.Error().c_str());
            }
            backToBack = Seconds(Clock::now() - b0);
        }

        Sleeper sleeper;
        if (!headless) engine.GetWaker().Set([&] { sleeper.Wake(); });
        Platform::CurlWebService web(engine, Platform::CurlWebOptions{server.CaFile().string(), 30, headless});
        engine.RunFrame(kFrameTime);
        const std::size_t connectionsBefore = server.ConnectionCount();

        // Through the queue.
        int done = 0;
        for (int i = 0; i < kThumbnails; ++i)
            DownloadManager::DownloadTexture(
                url(i), [&](const Platform::WebRequest& r, const std::string&) { done += r.Image() != nullptr; },
                nullptr);
        long frames = 0;
        const auto q0 = Clock::now();
        auto nextFrame = q0;
        auto last = q0;
        float frameTime = kFrameTime;
        while (done < kThumbnails && frames < 100000) {
            engine.RunFrame(frameTime);
            ++frames;
            if (!headless) {
                if (Clock::now() >= nextFrame)
                    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameTime));
                sleeper.SleepUntil(nextFrame);
                const auto now = Clock::now();
                frameTime = std::chrono::duration<float>(now - last).count();
                last = now;
            }
        }
        const double total = Seconds(Clock::now() - q0);
        engine.GetWaker().Set(nullptr);

        state.SetIterationTime(total);
        state.counters["total_ms"] = total * 1000;
        state.counters["curl_ms"] = curl * 1000;
        state.counters["x_curl"] = total / curl;
        state.counters["back_to_back_ms"] = backToBack * 1000;
        state.counters["x_back_to_back"] = total / backToBack;
        state.counters["frames_per_item"] = static_cast<double>(frames) / kThumbnails;
        state.counters["queue_connections"] = static_cast<double>(server.ConnectionCount() - connectionsBefore);
        DownloadManager::Reset();
        std::filesystem::remove_all(dir);
    }
}

BENCHMARK(BM_ThumbnailQueue)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
