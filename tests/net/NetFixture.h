#pragma once
// An engine with the libcurl web service and a loopback HTTPS server that the service trusts.
// Transfers really run in the background, so tests pump frames until what they wait for has
// happened, with a wall-clock limit that turns a hang into a failure.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/EngineFixture.h"
#include "platform/curl/CurlWebService.h"
#include "support/LoopbackHttpsServer.h"

namespace Quenby::Testing {

class NetFixture : public EngineFixture {
protected:
    // Stalled transfers fail after this many seconds of wall time (the product uses 30).
    static constexpr long kStallSeconds = 1;

    void SetUp() override {
        EngineFixture::SetUp();
        server = std::make_unique<LoopbackHttpsServer>();
        StartService(server->CaFile().string());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        service.reset();
        server.reset();
    }

    void StartService(const std::string& caFile) {
        service.reset();
        service = std::make_unique<Platform::CurlWebService>(engine, Platform::CurlWebOptions{caFile, kStallSeconds});
    }

    // Runs frames of `dt` until `done()` holds; false when `limit` of wall time passed first.
    bool PumpUntil(const std::function<bool()>& done, float dt = 1.0f / 60,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.RunFrame(dt);
            std::this_thread::yield();
        }
        return true;
    }

    std::unique_ptr<LoopbackHttpsServer> server;
    std::unique_ptr<Platform::CurlWebService> service;
};

}  // namespace Quenby::Testing
