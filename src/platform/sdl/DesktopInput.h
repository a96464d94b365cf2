#pragma once
// Turns the desktop's input events into the engine's input state, one frame at a time:
//   - the mouse is the pointer, and its left button is also finger 0 (the player's touch input);
//     real touches are fingers 1 and up, and the first of them (while the mouse is not held)
//     also drives the pointer and its primary button, as a touch screen does;
//   - Escape is the back key (down in the frame of its press, held until its release);
//   - the wheel is the input's scroll wheel (scroll views follow it), the sideways wheel its
//     sideways notches, Ctrl + wheel pinches (two fingers around the pointer moving apart or together);
//   - with a headset device loaded, a right-button drag and the arrow keys turn the head and R
//     recentres it; otherwise the head follows the gyroscope when the device has one;
//   - typed text goes to the focused text field (Backspace deletes a character, Enter ends the edit);
//   - a file dropped on the window is the input's dropped file.
// A finger begins or ends at most once per frame: a press and release between two frames become
// a touch-down in one frame and a touch-up in the next, so quick clicks are never lost.
// Free of SDL, so it can be tested without a display. Main thread only.

#include <deque>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Quenby::Platform {

class Engine;

enum class DesktopKey { Escape, Left, Right, Up, Down, Recenter, Backspace, Enter, Other };

struct DesktopEvent {
    enum class Kind { PointerMove, PointerButton, Wheel, FingerDown, FingerMove, FingerUp, Key, Text, FocusLost, Drop };
    Kind kind = Kind::PointerMove;
    Vec2 position;            // pixels from the bottom-left corner
    int button = 0;           // 0 left, 1 right, 2 middle
    bool pressed = false;     // buttons and keys
    float wheel = 0;          // notches, positive away from the user
    float wheelSideways = 0;  // notches, positive to the right
    bool control = false;     // Ctrl held (wheel)
    int finger = 0;           // touches: the device's finger number
    DesktopKey key = DesktopKey::Other;
    std::string text;  // UTF-8; for a drop, the file's path
};

class DesktopInput {
public:
    static constexpr float kKeyTurnSpeed = 90;  // degrees per second of a held arrow key
    static constexpr float kPinchPixels = 40;   // change of finger distance per notch (Ctrl)
    static constexpr float kPinchStart = 200;   // finger distance a pinch starts from

    // Head turn of a right-button drag, in degrees per pixel: a drag across the window turns the
    // head by the width of one view (of one eye in the viewer), so the picture keeps pace with the
    // pointer. Zero while no camera draws or the screen has no size.
    static float DegreesPerPixel(Engine& engine);

    void Push(DesktopEvent event) { m_events.push_back(std::move(event)); }
    // The frame's input step: applies the events that fit in this frame.
    void Sample(Engine& engine);

private:
    struct Step {
        std::vector<std::pair<int, Vec2>> fingers;  // finger, position
        int phase;                                  // 0 began, 1 moved, 2 ended
    };

    // Returns false when the event must wait for the next frame.
    bool Apply(Engine& engine, const DesktopEvent& event, std::vector<int>& changed);
    void Pinch(Vec2 centre, float wheel);
    void Key(Engine& engine, const DesktopEvent& event);
    void TurnHead(Engine& engine);
    static bool Headset(Engine& engine);

    std::deque<DesktopEvent> m_events;
    std::deque<Step> m_gestureSteps;
    bool m_mouseDown = false;
    int m_primaryFinger = -1;  // the real finger that drives the pointer, -1: none
    bool m_turning = false;
    Vec2 m_lastPointer;
    bool m_keys[4] = {};  // left, right, up, down
    float m_yaw = 0, m_pitch = 0;
    bool m_headMoved = false;
};

}  // namespace Quenby::Platform
