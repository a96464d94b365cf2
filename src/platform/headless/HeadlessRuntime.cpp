#include "platform/headless/HeadlessRuntime.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/PictureChanges.h"
#include "platform/input/ScriptPlayer.h"

namespace Quenby::Platform {

HeadlessRuntime::HeadlessRuntime(Engine& engine, int fps, std::optional<double> quitAfterSeconds)
    : m_engine(engine), m_fps(fps), m_quitAfter(quitAfterSeconds) {
    if (fps <= 0) throw std::invalid_argument("frames per second must be positive, not " + std::to_string(fps));
    m_engine.SetInputSampler([this](Engine& e) {
        if (m_script) m_script->Sample(e);
    });
}

HeadlessRuntime::~HeadlessRuntime() { m_engine.SetInputSampler(nullptr); }

void HeadlessRuntime::SetScript(std::unique_ptr<ScriptPlayer> script) { m_script = std::move(script); }

HeadlessRunResult HeadlessRuntime::Run() {
    // The frame budget is counted in whole frames so that the end does not drift with float sums.
    const long long budget = m_quitAfter ? std::llround(*m_quitAfter * m_fps) : -1;
    const float frameTime = 1.0f / static_cast<float>(m_fps);
    HeadlessRunResult result;
    m_engine.Start();
    while (budget < 0 || result.frames < budget) {
        // The virtual screen turns as a real one would, so layouts and screenshots follow it.
        m_engine.GetDevice().TurnTo(m_engine.ShownOrientation());
        const std::uint64_t changes = PictureChanges::Count();
        m_engine.RunFrame(frameTime);
        ++result.frames;
        // As the window counts its drawn frames: a headset's picture changes with every frame.
        if (PictureChanges::Count() != changes || m_engine.GetXRDevice().LoadedDeviceName() != XRDevice::kNone)
            ++result.changed;
        if (m_engine.QuitRequested()) break;
    }
    result.simulatedSeconds = static_cast<double>(result.frames) / m_fps;
    result.exitReason = m_engine.QuitRequested() ? ExitReason::Application : ExitReason::QuitAfter;
    return result;
}

std::string HeadlessRuntime::Summary(const HeadlessRunResult& result) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", result.simulatedSeconds);
    std::string s = seconds;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return "headless: " + std::to_string(result.frames) + " frames, " + s + " s simulated, exit by " +
           (result.exitReason == ExitReason::QuitAfter ? "quit-after" : "application");
}

std::string HeadlessRuntime::PictureSummary(const HeadlessRunResult& result) {
    return "headless: " + std::to_string(result.changed) + " of " + std::to_string(result.frames) +
           " frames changed the picture";
}

}  // namespace Quenby::Platform
