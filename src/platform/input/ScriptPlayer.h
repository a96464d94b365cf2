#pragma once
// Plays a Script on the engine's clock as the frame's input: raw touches, gestures over several
// frames, the back key, head pose, gyroscope, the hand controller and quit are carried out here; commands that need
// the interface (tap, gaze, type, screenshot) go to actions that other layers register. A command
// that cannot act writes one log line and the script goes on. A wait that times out ends the script
// as failed and quits the run.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Script.h"

namespace Quenby::Platform {

class Engine;

class ScriptPlayer {
public:
    // Carries out one command; throws std::runtime_error with the reason when it cannot act.
    using Action = std::function<void(Engine&, const ScriptCommand&)>;

    explicit ScriptPlayer(Script script) : m_script(std::move(script)) {}

    void SetAction(ScriptCommandKind kind, Action action) { m_actions[kind] = std::move(action); }
    // Where "controller aim \"NAME\"" points: the rotation towards the named object; throws
    // std::runtime_error with the reason when it cannot.
    using Aimer = std::function<Quat(Engine&, const std::string&)>;
    void SetAimer(Aimer aimer) { m_aimer = std::move(aimer); }
    // A real touch of the first finger at `position`: down in this frame, up in the next.
    void Tap(Engine& engine, Vec2 position);
    // The input step of a frame: fires every command that is due and moves running gestures.
    void Sample(Engine& engine);
    bool Finished() const {
        return m_next >= m_script.Commands().size() && !m_wait && m_gestures.empty() && !m_stickFlick && !m_backUntil;
    }
    // Why the script failed ("script line 17: waited 60 s for the first frame of a film, which
    // never came"); empty while it has not.
    const std::string& Failure() const { return m_failure; }

private:
    struct Gesture {
        ScriptCommandKind kind;
        float startTime;
        float duration;
        Vec2 from[2];
        Vec2 to[2];
        int fingers;
    };

    struct Wait {
        const ScriptCommand* command;
        std::chrono::steady_clock::time_point deadline;
    };

    void Fire(Engine& engine, const ScriptCommand& command);
    // Whether the wait is over: its condition came (the script's clock goes on from the wait's
    // time) or its time ran out (the script fails).
    bool WaitOver(Engine& engine);
    static bool Holds(Engine& engine, const ScriptCommand& wait);
    void StartGesture(Engine& engine, const ScriptCommand& command);
    void AdvanceGestures(Engine& engine);
    static void SetFinger(Engine& engine, int finger, Vec2 position, TouchPhase phase);
    void Controller(Engine& engine, const ScriptCommand& command);
    // Ends a flick of the stick (one frame after it began) and the hold of B when its time is up.
    void AdvanceController(Engine& engine);

    Script m_script;
    std::size_t m_next = 0;
    // Engine time the script's clock is behind by, the sum of its waits.
    double m_waited = 0;
    std::optional<Wait> m_wait;
    std::string m_failure;
    std::map<ScriptCommandKind, Action> m_actions;
    Aimer m_aimer;
    std::vector<Gesture> m_gestures;
    bool m_stickFlick = false;
    std::optional<float> m_backUntil;
};

}  // namespace Quenby::Platform
