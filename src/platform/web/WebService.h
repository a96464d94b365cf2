#pragma once
// The web service of the engine layer: runs the transfers of WebRequest and WebClient in the
// background and hands their results to the main thread once per frame, in the engine's
// notification step (FramePump::Poll). One service exists at a time; a backend (CurlWebService)
// derives from it and is created by the program or the test after the engine.
//
// Threads: every member is main-thread only. A backend's own threads only produce events, which
// the service collects in Poll.
// Ownership: the service holds each running transfer's state until its final event; the handles
// hold it as long as they live, so either side may go first.
// Notifications: a transfer's state changes only inside Poll (or at once for Abort). In one Poll a
// file download gets at most one progress call (with the latest counts) and then, if it ended, its
// one completion call. Nothing is called for a transfer whose handle has gone, or after the service
// has ended: transfers still running then are marked done with WebError::ShutDown.
// Pacing: transfers run in wall time, frames in frame time. A runtime that runs frames faster than
// real time (headless) would let frame-time time-outs expire before any answer could arrive, so
// with pacing on, Poll waits while transfers are running until one of them ends or the frame has
// lasted its frame time in wall time (from Engine::FrameStartTime). A quick answer thus arrives
// in the frame its request was sent in, and so does the next one that its receiver starts, as
// long as the frame time lasts; a long transfer holds frames to real time.
// Waking: a backend calls the engine's wake-up (Engine::GetWaker) when a transfer ends, so a
// runtime that sleeps between frames serves an answer when it lands.

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/FramePump.h"
#include "platform/web/WebTransfer.h"

namespace Quenby::Platform {

class Engine;

class WebService : public FramePump {
public:
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // The service in charge; throws std::logic_error when none runs.
    static WebService& Instance();
    static bool Exists();

    // Starts a transfer; its state reports progress and completion from the next Poll on.
    std::shared_ptr<WebTransferState> Start(WebTransferSpec job);
    // Ends a transfer at once: done now, with WebError::Aborted; no final notification.
    void Abort(WebTransferState& state);
    // Asks a transfer to stop; its completion arrives through Poll with the cancelled flag set.
    void Cancel(WebTransferState& state);
    // The handle is going away: stop the transfer and never notify it again.
    void Detach(WebTransferState& state);

    void Poll() final;

protected:
    // Becomes the service in charge and registers with `engine` as a frame pump. Throws
    // std::logic_error when another service runs.
    WebService(Engine& engine, bool pacing);
    // A backend stops its threads in its own destructor, before this one runs.
    ~WebService() override;

    // Main thread. Begin `job` in the background under `id`.
    virtual void StartTransfer(WebTransferId id, WebTransferSpec job) = 0;
    // Main thread. Stop `id` soon; its final event may still come and is then ignored unless the
    // state asked for a cancel.
    virtual void CancelTransfer(WebTransferId id) = 0;
    // Main thread. The events produced since the last call, in order; when there are none, waits
    // up to `wait` for the first.
    virtual std::vector<WebTransferEvent> TakeEvents(std::chrono::steady_clock::duration wait) = 0;

private:
    void Forget(WebTransferState& state);
    // Takes events until one transfer ends or `deadline` passes, then calls their receivers.
    void Deliver(std::chrono::steady_clock::time_point deadline);

    Engine* m_engine;
    bool m_pacing;
    std::unordered_map<WebTransferId, std::shared_ptr<WebTransferState>> m_running;
    WebTransferId m_nextId = 1;
};

}  // namespace Quenby::Platform
