#pragma once
// The input state of the current frame: touches, the pointer, the back key, the gyroscope and the
// head pose. A runtime writes it in the frame's input step; everything else reads it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Quenby::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

std::string_view ToString(TouchPhase phase);
std::optional<TouchPhase> TouchPhaseFromString(std::string_view text);

// A game controller held as the headset's hand controller. The headless runtime fills it from the
// script's "controller" commands; the window runtime from SDL's game-controller API. Every field
// is the state in the current frame.
struct GameController {
    // A controller is present (plugged in or paired). The other fields mean nothing without one.
    bool connected = false;
    // Where the controller points, as a rotation of the straight-ahead direction (0, 0, 1):
    // from its motion sensor when it has one, otherwise the heading the right stick has turned it
    // to (the runtime integrates the stick). Identity points straight ahead.
    Quat aim;
    // The trigger (right trigger or A) is held past its half-way point.
    bool trigger = false;
    // The left stick, each axis -1..1 (x right, y up), 0 at rest.
    Vec2 leftStick;
    // The B / back button is held.
    bool back = false;
};

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels from the bottom-left corner
    Vec2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // The attitude of a phone held upright in front of its user (90 degrees about x from lying
    // flat, screen up): what the gyroscope reads until a sensor or a script says otherwise.
    static constexpr Quat kUprightAttitude{0.70710678f, 0, 0, 0.70710678f};

    // Reading.
    const std::vector<Touch>& Touches() const { return m_touches; }
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& GetTouch(int index) const { return m_touches.at(static_cast<std::size_t>(index)); }
    Vec2 PointerPosition() const { return m_pointerPosition; }
    bool PointerButton(int button) const { return Valid(button) && m_buttons[button]; }
    bool PointerButtonDown(int button) const { return Valid(button) && m_buttonsDown[button]; }
    bool PointerButtonUp(int button) const { return Valid(button) && m_buttonsUp[button]; }
    bool BackKeyDown() const { return m_backDown; }
    // The back key is held down (from its press to its release).
    bool BackKeyHeld() const { return m_backHeld; }
    // Mouse-wheel notches turned in this frame, positive away from the user (desktop profiles).
    float ScrollWheel() const { return m_scrollWheel; }
    // Sideways wheel notches turned in this frame, positive to the right.
    float ScrollWheelSideways() const { return m_scrollWheelSideways; }
    // A mouse or a touch screen drives the pointer (the window runtime has one).
    bool PointerPresent() const { return m_pointerPresent; }

    bool GyroscopePresent() const { return m_gyroPresent; }
    bool GyroscopeEnabled() const { return m_gyroEnabled; }
    void SetGyroscopeEnabled(bool enabled) { m_gyroEnabled = enabled && m_gyroPresent; }
    float GyroscopeUpdateInterval() const { return m_gyroInterval; }
    void SetGyroscopeUpdateInterval(float seconds) { m_gyroInterval = seconds; }
    // The device's attitude as the sensor reports it (identity while the gyroscope is off).
    Quat GyroscopeAttitude() const { return m_gyroEnabled ? m_gyroAttitude : Quat::Identity(); }
    // The tracked head's rotation (headset flavours).
    Quat HeadRotation() const { return m_headRotation; }
    const GameController& Controller() const { return m_controller; }
    // Files dropped on the window in this frame, in the order dropped (paths as the desktop gives them).
    const std::vector<std::string>& DroppedFiles() const { return m_droppedFiles; }

    // Writing, by the runtimes.
    // Starts a frame: ended touches leave, the others become stationary, per-frame flags clear.
    void BeginFrame();
    // Adds or moves finger `fingerId`; its movement since the last frame becomes its delta.
    void SetTouch(int fingerId, Vec2 position, TouchPhase phase);
    void SetPointer(Vec2 position) { m_pointerPosition = position; }
    void SetPointerButton(int button, bool pressed);
    void PressBack() { m_backDown = true; }
    void SetBackHeld(bool held) { m_backHeld = held; }
    void AddScrollWheel(float notches) { m_scrollWheel += notches; }
    void AddScrollWheelSideways(float notches) { m_scrollWheelSideways += notches; }
    void SetPointerPresent(bool present) { m_pointerPresent = present; }
    void SetGyroscopePresent(bool present);
    void SetGyroscopeAttitude(Quat attitude) { m_gyroAttitude = attitude; }
    void SetHeadRotation(Quat rotation) { m_headRotation = rotation; }
    void SetController(const GameController& state) { m_controller = state; }
    void AddDroppedFile(std::string path) { m_droppedFiles.push_back(std::move(path)); }

private:
    static constexpr int kButtons = 3;
    static bool Valid(int button) { return button >= 0 && button < kButtons; }

    std::vector<Touch> m_touches;
    Vec2 m_pointerPosition;
    bool m_buttons[kButtons] = {};
    bool m_buttonsDown[kButtons] = {};
    bool m_buttonsUp[kButtons] = {};
    bool m_backDown = false;
    bool m_backHeld = false;
    float m_scrollWheel = 0;
    float m_scrollWheelSideways = 0;
    bool m_pointerPresent = false;
    bool m_gyroPresent = false;
    bool m_gyroEnabled = false;
    float m_gyroInterval = 0.0167f;
    Quat m_gyroAttitude = kUprightAttitude;
    Quat m_headRotation;
    GameController m_controller;
    std::vector<std::string> m_droppedFiles;
};

}  // namespace Quenby::Platform
