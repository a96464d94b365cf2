#include "platform/web/WebService.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Guard.h"

namespace Quenby::Platform {

namespace {
WebService* g_service = nullptr;
}

WebService::WebService(Engine& engine, bool pacing) : m_engine(&engine), m_pacing(pacing) {
    if (g_service) throw std::logic_error("a web service is already running; only one may exist at a time");
    g_service = this;
    engine.AddFramePump(*this);
}

WebService::~WebService() {
    for (auto& [id, state] : m_running) {
        state->service = nullptr;
        state->done = true;
        state->result = WebResult::Failure(WebError::ShutDown, "the web service ended before the transfer");
    }
    if (Engine::Exists() && &Engine::Instance() == m_engine) m_engine->RemoveFramePump(*this);
    g_service = nullptr;
}

WebService& WebService::Instance() {
    if (!g_service) throw std::logic_error("no web service is running (create one after the engine)");
    return *g_service;
}

bool WebService::Exists() { return g_service != nullptr; }

std::shared_ptr<WebTransferState> WebService::Start(WebTransferSpec job) {
    auto state = std::make_shared<WebTransferState>();
    state->id = m_nextId++;
    state->service = this;
    m_running.emplace(state->id, state);
    StartTransfer(state->id, std::move(job));
    return state;
}

void WebService::Forget(WebTransferState& state) {
    m_running.erase(state.id);
    state.service = nullptr;
    CancelTransfer(state.id);
}

void WebService::Abort(WebTransferState& state) {
    if (state.service != this) return;
    Forget(state);
    state.done = true;
    state.result = WebResult::Failure(WebError::Aborted, "the request was aborted");
}

void WebService::Cancel(WebTransferState& state) {
    if (state.service != this || state.cancelRequested) return;
    state.cancelRequested = true;
    CancelTransfer(state.id);
}

void WebService::Detach(WebTransferState& state) {
    state.onProgress = nullptr;
    state.onDone = nullptr;
    if (state.service == this) Forget(state);
}

void WebService::Poll() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        m_pacing && !m_running.empty()
            ? m_engine->FrameStartTime() +
                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(m_engine->DeltaTime()))
            : Clock::now();
    // With pacing, a receiver that starts the next transfer (a queue going on) is served within
    // the same frame while its frame time lasts, so a chain of quick answers runs at the
    // network's pace rather than one a frame.
    do {
        Deliver(deadline);
    } while (m_pacing && !m_running.empty() && Clock::now() < deadline);
}

void WebService::Deliver(std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    struct Notice {
        std::shared_ptr<WebTransferState> state;
        bool final;
    };
    std::vector<Notice> notices;
    bool finished = false;
    do {
        for (WebTransferEvent& event : TakeEvents(std::max(deadline - Clock::now(), Clock::duration::zero()))) {
            auto it = m_running.find(event.id);
            if (it == m_running.end()) continue;
            std::shared_ptr<WebTransferState> state = it->second;
            state->received = event.received;
            state->total = event.total;
            if (!event.final) {
                if (state->cancelRequested) continue;
                bool noted = false;
                for (const Notice& n : notices) noted = noted || n.state == state;
                if (!noted) notices.push_back({state, false});
                continue;
            }
            m_running.erase(it);
            state->service = nullptr;
            state->done = true;
            state->cancelled = state->cancelRequested;
            state->result = std::move(event.result);
            state->status = event.status;
            state->body = std::move(event.body);
            state->image = std::move(event.image);
            notices.push_back({state, true});
            finished = true;
        }
    } while (!finished && !m_running.empty() && Clock::now() < deadline);
    // Receivers may start, cancel or drop transfers: each notice re-reads its state's receiver.
    for (const Notice& notice : notices) {
        if (!notice.final && notice.state->cancelRequested) continue;
        const auto& receiver = notice.final ? notice.state->onDone : notice.state->onProgress;
        if (!receiver) continue;
        auto call = receiver;
        Guard(call);
    }
}

}  // namespace Quenby::Platform
