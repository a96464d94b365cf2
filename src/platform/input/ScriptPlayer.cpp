/*
 * Plays a parsed script frame by frame by writing touches, head pose and controller state into the
 * engine's Input. Sample is the step for each frame: it first moves on what earlier frames began,
 * then settles a pending wait, then fires the commands that are due. Fire acts on Input itself,
 * starts a gesture that later calls of Sample carry on, or hands the command to a registered
 * action. Waits shift the script's clock through m_waited, which is added to the time of each
 * later command.
 */
#include "platform/input/ScriptPlayer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/video/VideoPlayer.h"

namespace Quenby::Platform {

namespace {
// Commands fall due when the clock reaches their time, give or take float rounding.
constexpr float kTimeTolerance = 1e-4f;

float WaitSeconds(const ScriptCommand& wait) { return wait.numbers.empty() ? kDefaultWaitSeconds : wait.numbers[0]; }
}  // namespace

// Running gestures and the controller advance before new commands fire, so a touch or flick begun
// in this call keeps its first state until the next one. In the other order a tap would go down
// and up within one frame. Both also advance while a wait holds the script, so a drag started
// before it still finishes.
void ScriptPlayer::Sample(Engine& engine) {
    AdvanceGestures(engine);
    AdvanceController(engine);
    const auto& commands = m_script.Commands();
    if (m_wait && !WaitOver(engine)) return;
    // Several commands can fire in one call, and a late frame catches up on those it missed. With
    // m_waited at 2.5, a command at 11 falls due at engine time 13.5.
    while (m_next < commands.size() && commands[m_next].time + m_waited <= engine.Time() + kTimeTolerance) {
        const ScriptCommand& command = commands[m_next++];
        if (command.kind == ScriptCommandKind::Wait) {
            auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<float>(WaitSeconds(command)));
            // The deadline uses the steady clock and not engine time, so a wait runs out by real
            // time however fast the engine's clock moves. The pointer leads into the command list
            // of m_script, which must stay unchanged while the wait is pending.
            m_wait = Wait{&command, std::chrono::steady_clock::now() + timeout};
            // Checked at once, so a condition that already holds costs no frame and the loop goes
            // on to the next command.
            if (!WaitOver(engine)) return;
            continue;
        }
        // m_next has already moved on, so a command that throws is logged once and not tried
        // again.
        try {
            Fire(engine, command);
        } catch (const std::exception& e) {
            Log::Line("script line " + std::to_string(command.line) + ": " + std::string(ToString(command.kind)) +
                      " did nothing: " + e.what());
        }
    }
}

bool ScriptPlayer::WaitOver(Engine& engine) {
    const ScriptCommand& command = *m_wait->command;
    if (Holds(engine, command)) {
        // A wait at 10 whose condition comes at engine time 12.5 sets the lag to 2.5. The
        // difference is taken from the wait's own script time and so already contains earlier
        // waits; adding it up would count them twice. max keeps the lag from shrinking when the
        // wait began a hair early within kTimeTolerance.
        m_waited = std::max(m_waited, engine.Time() - command.time);
        m_wait.reset();
        return true;
    }
    if (std::chrono::steady_clock::now() < m_wait->deadline) return false;
    char seconds[32];
    // %g prints 60 as "60" and 1.5 as "1.5", where std::to_string would add zeros.
    std::snprintf(seconds, sizeof seconds, "%g", WaitSeconds(command));
    m_failure = "script line " + std::to_string(command.line) + ": waited " + seconds + " s for " +
                Describe(command.waitFor, command.text) + ", which never came";
    Log::Line(m_failure);
    m_wait.reset();
    // Moving to the end of the list keeps the remaining commands from firing, should Sample be
    // called again after Quit.
    m_next = m_script.Commands().size();
    engine.Quit();
    return false;
}

bool ScriptPlayer::Holds(Engine& engine, const ScriptCommand& wait) {
    switch (wait.waitFor) {
        case WaitFor::Shown:
            return engine.FindObject(wait.text) != nullptr;
        case WaitFor::Hidden:
            return engine.FindObject(wait.text) == nullptr;
        case WaitFor::Scene:
            return engine.IsSceneLoaded(wait.text);
        case WaitFor::Film: {
            bool shown = false;
            engine.VisitActiveObjects([&](SceneObject& object) {
                if (auto* player = object.GetComponent<VideoPlayer>(); player && player->FirstFrameShown())
                    shown = true;
            });
            return shown;
        }
    }
    return false;
}

// Reads numbers by fixed position, relying on the counts that Script::Parse enforced. The cases
// that break go to the registered action below; the others return once done. What is thrown here
// ends up in Sample's log line.
void ScriptPlayer::Fire(Engine& engine, const ScriptCommand& command) {
    Input& input = engine.GetInput();
    const auto& n = command.numbers;
    switch (command.kind) {
        case ScriptCommandKind::Key:
            input.PressBack();
            return;
        case ScriptCommandKind::Look:
            // Yaw turns right for positive values; pitch looks up for positive values.
            input.SetHeadRotation(Quat::Euler(-n[1], n[0], 0));
            return;
        case ScriptCommandKind::Touch:
            SetFinger(engine, 0, {n[0], n[1]}, command.phase);
            return;
        case ScriptCommandKind::Gyro:
            input.SetGyroscopeAttitude(Quat{n[0], n[1], n[2], n[3]}.Normalized());
            return;
        case ScriptCommandKind::Quit:
            engine.Quit();
            return;
        case ScriptCommandKind::Wheel:
            input.AddScrollWheel(n[0]);
            return;
        case ScriptCommandKind::Drag:
        case ScriptCommandKind::Pinch:
            StartGesture(engine, command);
            return;
        case ScriptCommandKind::Controller:
            Controller(engine, command);
            return;
        case ScriptCommandKind::Tap:
        case ScriptCommandKind::Gaze:
        case ScriptCommandKind::Type:
        case ScriptCommandKind::Screenshot:
        case ScriptCommandKind::Read:
            break;
        case ScriptCommandKind::Wait:
            return;  // held in Sample
        case ScriptCommandKind::Drop:
            // The window runtime drops it through the desktop's own event instead.
            if (m_actions.contains(command.kind)) break;
            input.AddDroppedFile(command.text);
            return;
    }
    auto action = m_actions.find(command.kind);
    if (action == m_actions.end()) throw std::runtime_error("this runtime cannot carry it out");
    action->second(engine, command);
}

void ScriptPlayer::Controller(Engine& engine, const ScriptCommand& command) {
    Input& input = engine.GetInput();
    // Works on a copy of the current state and writes it back at the end, so an action changes
    // just its own part: a trigger held down stays down through an aim. If the aimer throws, the
    // controller stays as it was.
    GameController c = input.Controller();
    const std::string& action = command.text;
    if (action == "connect") {
        c.connected = true;
    } else if (action == "disconnect") {
        // Unplugging releases everything it held.
        c = {};
        // The pending ends of a flick or hold go too; otherwise Finished would stay false until
        // the time of a button that is no longer held.
        m_stickFlick = false;
        m_backUntil.reset();
    } else if (action == "aim" && !command.target.empty()) {
        if (!m_aimer) throw std::runtime_error("this runtime cannot aim at an object");
        c.aim = m_aimer(engine, command.target);
    } else if (action == "aim") {
        c.aim = Quat::Euler(-command.numbers[1], command.numbers[0], 0);
    } else if (action == "trigger down" || action == "trigger up") {
        c.trigger = action == "trigger down";
    } else if (action == "swipe left" || action == "swipe right") {
        c.leftStick = {action == "swipe left" ? -1.0f : 1.0f, 0};
        m_stickFlick = true;
    } else if (action == "back") {
        c.back = true;
        // "back 1.5" fired at engine time 9.4 ends at 10.9. A second back during the hold replaces
        // this end, so it can shorten the hold as well as extend it.
        m_backUntil = engine.Time() + (command.numbers.empty() ? kDefaultBackHoldSeconds : command.numbers[0]);
    }
    input.SetController(c);
}

void ScriptPlayer::AdvanceController(Engine& engine) {
    // Without a flick or hold to end, the controller state is not written at all.
    if (!m_stickFlick && !m_backUntil) return;
    GameController c = engine.GetInput().Controller();
    if (m_stickFlick) {
        c.leftStick = {};
        m_stickFlick = false;
    }
    if (m_backUntil && engine.Time() >= *m_backUntil - kTimeTolerance) {
        c.back = false;
        m_backUntil.reset();
    }
    engine.GetInput().SetController(c);
}

void ScriptPlayer::StartGesture(Engine& engine, const ScriptCommand& command) {
    const DeviceProfile& device = engine.GetDevice();
    Vec2 centre{device.screenWidth * 0.5f, device.screenHeight * 0.5f};
    Gesture g{command.kind, engine.Time(), command.numbers[2], {}, {}, 1};
    if (command.kind == ScriptCommandKind::Drag) {
        // A drag goes on from where finger 0 already rests, so a "touch ... began" can choose its
        // start; without such a touch it starts at the centre of the screen.
        const auto& touches = engine.GetInput().Touches();
        auto held = std::find_if(touches.begin(), touches.end(), [](const Touch& t) { return t.fingerId == 0; });
        g.from[0] = held != touches.end() ? held->position : centre;
        g.to[0] = g.from[0] + Vec2{command.numbers[0], command.numbers[1]};
    } else {
        g.fingers = 2;
        // The distances are halved because each finger takes half. For "pinch 200 400 0.5" the
        // fingers start 100 pixels left and right of the centre and end 200 pixels from it.
        float from = command.numbers[0] * 0.5f, to = command.numbers[1] * 0.5f;
        g.from[0] = centre - Vec2{from, 0};
        g.from[1] = centre + Vec2{from, 0};
        g.to[0] = centre - Vec2{to, 0};
        g.to[1] = centre + Vec2{to, 0};
    }
    for (int f = 0; f < g.fingers; ++f) SetFinger(engine, f, g.from[f], TouchPhase::Began);
    m_gestures.push_back(g);
}

void ScriptPlayer::Tap(Engine& engine, Vec2 position) {
    // A gesture of no length: it begins now and ends at the next frame's input step.
    SetFinger(engine, 0, position, TouchPhase::Began);
    m_gestures.push_back({ScriptCommandKind::Tap, engine.Time(), 0, {position, {}}, {position, {}}, 1});
}

void ScriptPlayer::AdvanceGestures(Engine& engine) {
    // One test decides both that the fingers end and that the gesture leaves, so a finger is
    // never left down nor moved again after it ended.
    auto done = [&](const Gesture& g) {
        // The first test also covers a duration of 0, as in a tap, so the division below is never
        // reached with it.
        return g.duration <= 0 || engine.Time() - g.startTime >= g.duration - kTimeTolerance;
    };
    for (const Gesture& g : m_gestures) {
        bool ended = done(g);
        // A drag of 0.3 s is halfway after 0.15 s. On the last step progress is exactly 1, so the
        // finger lifts at its target even if the frame came late.
        float progress = ended ? 1.0f : std::min(1.0f, (engine.Time() - g.startTime) / g.duration);
        for (int f = 0; f < g.fingers; ++f)
            SetFinger(engine, f, g.from[f] + (g.to[f] - g.from[f]) * progress,
                      ended ? TouchPhase::Ended : TouchPhase::Moved);
    }
    std::erase_if(m_gestures, done);
}

void ScriptPlayer::SetFinger(Engine& engine, int finger, Vec2 position, TouchPhase phase) {
    Input& input = engine.GetInput();
    input.SetTouch(finger, position, phase);
    // The first finger also drives the pointer, as a touch screen does.
    if (finger == 0) {
        input.SetPointer(position);
        // Began, moved and stationary all count as pressed; only an ended or canceled touch
        // releases the button.
        input.SetPointerButton(0, phase != TouchPhase::Ended && phase != TouchPhase::Canceled);
    }
}

}  // namespace Quenby::Platform
