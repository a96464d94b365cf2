#include "platform/sdl/SdlWindowRuntime.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlScreenCapture.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/sdl/DesktopInput.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlGamepad.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/InputField.h"

namespace Quenby::Platform {

namespace {

DesktopKey KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return DesktopKey::Escape;
        case SDLK_LEFT:
            return DesktopKey::Left;
        case SDLK_RIGHT:
            return DesktopKey::Right;
        case SDLK_UP:
            return DesktopKey::Up;
        case SDLK_DOWN:
            return DesktopKey::Down;
        case SDLK_r:
            return DesktopKey::Recenter;
        case SDLK_BACKSPACE:
            return DesktopKey::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return DesktopKey::Enter;
        default:
            return DesktopKey::Other;
    }
}

int ButtonOf(Uint8 button) { return button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : 2; }

}  // namespace

SdlWindowRuntime::SdlWindowRuntime(Engine& engine, std::optional<double> quitAfterSeconds)
    : m_engine(engine), m_quitAfter(quitAfterSeconds) {
    // Ctrl-C and SIGTERM are ours (StopSignals), also where they came in ignored.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_window = std::make_unique<SdlWindow>(engine, "Quenby");
    m_renderer = std::make_unique<GlRenderer>(&SDL_GL_GetProcAddress);
    m_capture = std::make_unique<GlScreenCapture>(engine, [this]() -> GlRenderer& { return *m_renderer; });
    // The game controllers' set-up writes state of SDL's that the sound device's own thread reads:
    // it comes before that thread starts.
    m_gamepad = std::make_unique<SdlGamepad>();
    m_audio = std::make_unique<SdlAudio>();
    m_input = std::make_unique<DesktopInput>();
    m_controller = std::make_unique<DesktopController>();
    engine.SetScreenCapture(m_capture.get());
    engine.GetInput().SetPointerPresent(true);
    engine.SetClipboard(std::make_unique<SdlClipboard>());
    engine.SetInputSampler([this](Engine& e) {
        m_input->Sample(e);
        // Only a real controller (or its loss) overrides a script's controller commands.
        if (m_gamepad->Relevant()) e.GetInput().SetController(m_controller->Update(m_gamepad->Read(), e.DeltaTime()));
        if (m_script) m_script->Sample(e);
    });
    engine.SetDrawer([this](Engine& e) {
        // Frames between the display's (a wake-up) draw nothing; the others only what changed.
        if (!m_drawDue) return;
        const DeviceProfile& device = e.GetDevice();
        m_drew = m_renderer->RenderIfChanged(e, 0, device.screenWidth, device.screenHeight);
    });
}

SdlWindowRuntime::~SdlWindowRuntime() {
    m_engine.SetInputSampler(nullptr);
    m_engine.SetDrawer(nullptr);
    if (m_engine.GetScreenCapture() == m_capture.get()) m_engine.SetScreenCapture(nullptr);
    // The desktop's clipboard goes with the window; what it holds stays readable.
    auto kept = std::make_unique<MemoryClipboard>();
    kept->SetText(m_engine.GetClipboard().GetText());
    m_engine.SetClipboard(std::move(kept));
    if (m_textInput) SDL_StopTextInput();
}

void SdlWindowRuntime::SetScript(std::unique_ptr<ScriptPlayer> script) {
    m_script = std::move(script);
    if (!m_script) return;
    // A scripted drop comes the way the desktop's does: an SDL event, taken in at the next frame.
    m_script->SetAction(ScriptCommandKind::Drop, [](Engine&, const ScriptCommand& command) {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(command.text.c_str());
        if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
    });
}

WindowRunResult SdlWindowRuntime::Run() {
    using Clock = std::chrono::steady_clock;
    WindowRunResult result;
    m_engine.Start();
    // An answer that lands while the loop sleeps wakes it, so the queue's next request goes out
    // at once instead of at the next frame.
    m_wakeEvent = SDL_RegisterEvents(1);
    m_engine.GetWaker().Set([wakeEvent = m_wakeEvent] {
        SDL_Event event{};
        event.type = wakeEvent;
        SDL_PushEvent(&event);
    });
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(1'000'000 / SdlWindow::kPacedFps));
    auto last = Clock::now();
    auto nextDraw = last;
    float frameTime = 1.0f / 60;
    while (true) {
        PollEvents();
        m_window->Follow(m_engine.ShownOrientation());
        FollowTextInput();
        m_drawDue = Clock::now() >= nextDraw;
        m_drew = false;
        m_engine.RunFrame(frameTime);
        ++result.frames;
        m_audio->Sync(m_engine);
        if (m_drew) {
            m_window->Swap();
            ++result.drawn;
        }
        if (m_drawDue) {
            // With vsync the swap keeps the pace; without it, the display's cadence, never
            // catching up on frames missed.
            const auto now = Clock::now();
            nextDraw = m_drew && m_window->Vsync() ? now + period / 2 : std::max(nextDraw + period, now);
        }
        if (m_engine.QuitRequested()) break;
        if (auto signal = m_stopSignals.Received()) {
            Log::Warning(std::string("window: ") + *signal + ", ending");
            break;
        }
        if (m_quitAfter && m_engine.Time() >= *m_quitAfter) break;
        WaitUntil(nextDraw);
        auto now = Clock::now();
        frameTime = std::min(kLongestFrame, std::chrono::duration<float>(now - last).count());
        last = now;
    }
    m_engine.GetWaker().Set(nullptr);
    result.seconds = m_engine.Time();
    result.exitReason =
        m_engine.QuitRequested() || m_stopSignals.Received() ? ExitReason::Application : ExitReason::QuitAfter;
    return result;
}

void SdlWindowRuntime::WaitUntil(std::chrono::steady_clock::time_point when) {
    for (;;) {
        const auto left = when - std::chrono::steady_clock::now();
        if (left <= left.zero()) return;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (!SDL_WaitEventTimeout(nullptr, static_cast<int>(ms))) return;
        // A wake-up runs a frame now; input is taken in and waits for the display's next frame,
        // as it always did.
        SDL_Event event;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, m_wakeEvent, m_wakeEvent) > 0) {
            SDL_FlushEvent(m_wakeEvent);
            return;
        }
        PollEvents();
        if (m_engine.QuitRequested()) return;
    }
}

void SdlWindowRuntime::PollEvents() {
    const Vec2 scale = m_window->PixelsPerPoint();
    const Vec2 size = m_window->DrawableSize();
    auto pixels = [&](int x, int y) { return Vec2{x * scale.x, size.y - y * scale.y}; };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        DesktopEvent d;
        switch (event.type) {
            case SDL_QUIT:
                m_engine.Quit();
                continue;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m_window->Resized();
                // The desktop may have lost what the window showed.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                    event.window.event == SDL_WINDOWEVENT_RESTORED)
                    m_renderer->ForgetShown();
                if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) continue;
                d.kind = DesktopEvent::Kind::FocusLost;
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) continue;
                d.kind = DesktopEvent::Kind::PointerMove;
                d.position = pixels(event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID) continue;
                d.kind = DesktopEvent::Kind::PointerButton;
                d.position = pixels(event.button.x, event.button.y);
                d.button = ButtonOf(event.button.button);
                d.pressed = event.type == SDL_MOUSEBUTTONDOWN;
                break;
            case SDL_MOUSEWHEEL:
                d.kind = DesktopEvent::Kind::Wheel;
                d.wheel = event.wheel.preciseY;
                d.wheelSideways = event.wheel.preciseX;
                d.control = (SDL_GetModState() & KMOD_CTRL) != 0;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                d.kind = event.type == SDL_FINGERDOWN     ? DesktopEvent::Kind::FingerDown
                         : event.type == SDL_FINGERMOTION ? DesktopEvent::Kind::FingerMove
                                                          : DesktopEvent::Kind::FingerUp;
                d.position = {event.tfinger.x * size.x, (1 - event.tfinger.y) * size.y};
                d.finger = static_cast<int>(event.tfinger.fingerId % 7);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.repeat) continue;
                d.kind = DesktopEvent::Kind::Key;
                d.key = KeyOf(event.key.keysym.sym);
                d.pressed = event.type == SDL_KEYDOWN;
                break;
            case SDL_CONTROLLERDEVICEADDED:
                m_gamepad->Added(event.cdevice.which);
                continue;
            case SDL_CONTROLLERDEVICEREMOVED:
                m_gamepad->Removed(event.cdevice.which);
                continue;
            case SDL_TEXTINPUT:
                d.kind = DesktopEvent::Kind::Text;
                d.text = event.text.text;
                break;
            case SDL_DROPFILE:
                if (!event.drop.file) continue;
                d.kind = DesktopEvent::Kind::Drop;
                d.text = event.drop.file;
                SDL_free(event.drop.file);
                break;
            default:
                continue;
        }
        m_input->Push(std::move(d));
    }
}

void SdlWindowRuntime::FollowTextInput() {
    const bool wanted = InputField::Focused() != nullptr;
    if (wanted == m_textInput) return;
    wanted ? SDL_StartTextInput() : SDL_StopTextInput();
    m_textInput = wanted;
}

std::string SdlWindowRuntime::Summary(const WindowRunResult& result) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", result.seconds);
    return "window: " + std::to_string(result.frames) + " frames, " + seconds + " s, exit by " +
           (result.exitReason == ExitReason::QuitAfter ? "quit-after" : "application");
}

std::string SdlWindowRuntime::PictureSummary(const WindowRunResult& result) {
    return "window: " + std::to_string(result.drawn) + " of " + std::to_string(result.frames) + " frames drawn";
}

}  // namespace Quenby::Platform
