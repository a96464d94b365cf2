#pragma once
// Runs the engine in a desktop window: each frame polls the window's events into the engine's
// input (DesktopInput, a game controller as the hand controller, plus an optional script), runs the frame on the wall clock with the
// renderer drawing into the window, plays the frame's sounds and shows the picture (vsync).
// Frames come at the display's rate, and in between whenever a background service's wake-up
// (Engine::GetWaker) arrives; only frames at the display's rate draw, and only when the
// picture changed (GlRenderer::RenderIfChanged), so an idle window costs next to nothing.
// The window follows the orientation the application asks for (landscape while a headset device
// is loaded); the engine's screen capture reads
// the frame (screenshots, sharing), and the engine's clipboard is the desktop's. A window that loses the focus goes on running, state kept.
// Ctrl-C and SIGTERM end the run as the application's own quit does.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/HeadlessRuntime.h"
#include "platform/services/StopSignals.h"

namespace Quenby::Platform {

class DesktopInput;
class Engine;
class GlRenderer;
class GlScreenCapture;
class ScriptPlayer;
class SdlAudio;
class SdlGamepad;
class DesktopController;
class SdlWindow;

struct WindowRunResult {
    long long frames = 0;
    long long drawn = 0;  // frames that drew a new picture
    double seconds = 0;
    ExitReason exitReason = ExitReason::Application;
};

class SdlWindowRuntime {
public:
    static constexpr float kLongestFrame = 0.1f;  // seconds; longer stalls count as this much

    // `quitAfterSeconds`: stop after that much time; none: run until the application or the
    // window quits. Throws std::runtime_error when no window or OpenGL context can be made.
    SdlWindowRuntime(Engine& engine, std::optional<double> quitAfterSeconds);
    ~SdlWindowRuntime();

    void SetScript(std::unique_ptr<ScriptPlayer> script);
    ScriptPlayer* Script() const { return m_script.get(); }
    GlRenderer& Renderer() { return *m_renderer; }
    WindowRunResult Run();

    // "window: N frames, S s, exit by quit-after|application"
    static std::string Summary(const WindowRunResult& result);
    // "window: D of N frames drawn"
    static std::string PictureSummary(const WindowRunResult& result);

private:
    void PollEvents();
    // Sleeps until `when` or a background service's wake-up, whichever comes first, taking in
    // the window's events meanwhile.
    void WaitUntil(std::chrono::steady_clock::time_point when);
    void FollowTextInput();

    Engine& m_engine;
    std::optional<double> m_quitAfter;
    StopSignals m_stopSignals;
    std::unique_ptr<SdlWindow> m_window;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<GlScreenCapture> m_capture;
    std::unique_ptr<SdlAudio> m_audio;
    std::unique_ptr<DesktopInput> m_input;
    std::unique_ptr<SdlGamepad> m_gamepad;
    std::unique_ptr<DesktopController> m_controller;
    std::unique_ptr<ScriptPlayer> m_script;
    bool m_textInput = false;
    bool m_drawDue = true;  // this frame is at the display's rate
    bool m_drew = false;
    std::uint32_t m_wakeEvent = 0;  // the event type of a wake-up
};

}  // namespace Quenby::Platform
