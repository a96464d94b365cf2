#include "platform/sdl/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/InputField.h"

namespace Quenby::Platform {

namespace {

// Fingers of the mouse, of real touches (device finger + 1) and of the wheel's pinch.
constexpr int kMouseFinger = 0;
constexpr int kGestureFinger = 8;

bool EditsText(DesktopKey key) { return key == DesktopKey::Backspace || key == DesktopKey::Enter; }

void DeleteLastCharacter(InputField& field) {
    std::string value = field.Value();
    if (value.empty()) return;
    std::size_t end = value.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    value.erase(end);
    field.SetValue(std::move(value));
}

}  // namespace

bool DesktopInput::Headset(Engine& engine) { return engine.GetXRDevice().LoadedDeviceName() != XRDevice::kNone; }

float DesktopInput::DegreesPerPixel(Engine& engine) {
    const Camera* camera = Camera::Drawn();
    const DeviceProfile& device = engine.GetDevice();
    if (!camera || device.screenWidth <= 0 || device.screenHeight <= 0) return 0;
    const float width = static_cast<float>(device.screenWidth);
    const float views = engine.GetXRDevice().LoadedDeviceName() == XRDevice::kCardboard ? 2 : 1;
    const float aspect = width / views / static_cast<float>(device.screenHeight);
    const float viewWidth = 2 * std::atan(std::tan(camera->fieldOfView * 0.5f * kDeg2Rad) * aspect) * kRad2Deg;
    return viewWidth / width;
}

void DesktopInput::Sample(Engine& engine) {
    Input& input = engine.GetInput();
    std::vector<int> changed;
    while (!m_events.empty() && Apply(engine, m_events.front(), changed)) m_events.pop_front();
    // One step of a pinch per frame, the first in the frame of the wheel event.
    if (!m_gestureSteps.empty()) {
        Step step = m_gestureSteps.front();
        m_gestureSteps.pop_front();
        const TouchPhase phases[3] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended};
        for (auto [finger, position] : step.fingers) input.SetTouch(finger, position, phases[step.phase]);
    }
    TurnHead(engine);
}

bool DesktopInput::Apply(Engine& engine, const DesktopEvent& event, std::vector<int>& changed) {
    Input& input = engine.GetInput();
    auto touch = [&](int finger, TouchPhase phase) {
        const bool edge = phase == TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
        const bool changedNow = std::find(changed.begin(), changed.end(), finger) != changed.end();
        if (edge && changedNow) return false;
        if (!edge && changedNow) {
            // A finger that began this frame moves without losing its touch-down.
            auto& touches = input.Touches();
            auto it =
                std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
            if (it != touches.end()) phase = it->phase;
        }
        input.SetTouch(finger, event.position, phase);
        if (edge) changed.push_back(finger);
        return true;
    };
    // Typing waits for the frame after a touch's press or release, so a click that focuses a field
    // has reached the field before the first letter typed after it.
    auto pointerChanged = [&] { return !changed.empty(); };
    switch (event.kind) {
        case DesktopEvent::Kind::PointerMove:
            if (m_turning) {
                const Vec2 d = (event.position - m_lastPointer) * DegreesPerPixel(engine);
                m_yaw += d.x;
                // Dragged up, the head looks up (positions count from the bottom).
                m_pitch = Clamp(m_pitch + d.y, -89, 89);
                m_headMoved = true;
            }
            m_lastPointer = event.position;
            input.SetPointer(event.position);
            return !m_mouseDown || touch(kMouseFinger, TouchPhase::Moved);
        case DesktopEvent::Kind::PointerButton:
            input.SetPointer(event.position);
            m_lastPointer = event.position;
            if (event.button == 1) m_turning = event.pressed && Headset(engine);
            if (event.button == 0) {
                if (event.pressed == m_mouseDown) return true;
                if (!touch(kMouseFinger, event.pressed ? TouchPhase::Began : TouchPhase::Ended)) return false;
                m_mouseDown = event.pressed;
            }
            input.SetPointerButton(event.button, event.pressed);
            return true;
        case DesktopEvent::Kind::Wheel:
            if (!event.control) {
                input.AddScrollWheel(event.wheel);
                input.AddScrollWheelSideways(event.wheelSideways);
                return true;
            }
            if (!m_gestureSteps.empty()) return false;
            Pinch(input.PointerPosition(), event.wheel);
            return true;
        case DesktopEvent::Kind::FingerDown:
            if (!touch(event.finger + 1, TouchPhase::Began)) return false;
            if (m_primaryFinger < 0 && !m_mouseDown) {
                m_primaryFinger = event.finger;
                input.SetPointer(event.position);
                input.SetPointerButton(0, true);
            }
            return true;
        case DesktopEvent::Kind::FingerMove:
            if (!touch(event.finger + 1, TouchPhase::Moved)) return false;
            if (event.finger == m_primaryFinger) input.SetPointer(event.position);
            return true;
        case DesktopEvent::Kind::FingerUp:
            if (!touch(event.finger + 1, TouchPhase::Ended)) return false;
            if (event.finger == m_primaryFinger) {
                m_primaryFinger = -1;
                input.SetPointer(event.position);
                input.SetPointerButton(0, false);
            }
            return true;
        case DesktopEvent::Kind::Key:
            if (EditsText(event.key) && pointerChanged()) return false;
            Key(engine, event);
            return true;
        case DesktopEvent::Kind::Text:
            if (pointerChanged()) return false;
            if (InputField* field = InputField::Focused()) field->Type(event.text);
            return true;
        case DesktopEvent::Kind::Drop:
            input.AddDroppedFile(event.text);
            return true;
        case DesktopEvent::Kind::FocusLost:
            // The application keeps its state; only what was held is let go.
            if (m_mouseDown) {
                if (!touch(kMouseFinger, TouchPhase::Canceled)) return false;
                m_mouseDown = false;
                input.SetPointerButton(0, false);
            }
            m_turning = false;
            std::fill(std::begin(m_keys), std::end(m_keys), false);
            engine.GetInput().SetBackHeld(false);
            return true;
    }
    return true;
}

void DesktopInput::Pinch(Vec2 centre, float wheel) {
    float from = kPinchStart * 0.5f, to = std::max(10.0f, kPinchStart + wheel * kPinchPixels) * 0.5f;
    auto at = [&](float half) {
        return std::vector<std::pair<int, Vec2>>{{kGestureFinger, centre - Vec2{half, 0}},
                                                 {kGestureFinger + 1, centre + Vec2{half, 0}}};
    };
    m_gestureSteps = {{at(from), 0}, {at(to), 1}, {at(to), 2}};
}

void DesktopInput::Key(Engine& engine, const DesktopEvent& event) {
    const int arrow = event.key == DesktopKey::Left    ? 0
                      : event.key == DesktopKey::Right ? 1
                      : event.key == DesktopKey::Up    ? 2
                      : event.key == DesktopKey::Down  ? 3
                                                       : -1;
    if (arrow >= 0) {
        m_keys[arrow] = event.pressed;
        return;
    }
    if (event.key == DesktopKey::Escape) engine.GetInput().SetBackHeld(event.pressed);
    if (!event.pressed) return;
    switch (event.key) {
        case DesktopKey::Escape:
            engine.GetInput().PressBack();
            return;
        case DesktopKey::Recenter:
            if (Headset(engine)) {
                engine.GetXRDevice().Recenter(engine.GetInput().HeadRotation());
            }
            return;
        case DesktopKey::Backspace:
            if (InputField* field = InputField::Focused()) DeleteLastCharacter(*field);
            return;
        case DesktopKey::Enter:
            if (InputField* field = InputField::Focused()) field->DeactivateInputField();
            return;
        default:
            return;
    }
}

void DesktopInput::TurnHead(Engine& engine) {
    if (!Headset(engine)) return;
    const float step = kKeyTurnSpeed * engine.DeltaTime();
    if (m_keys[0] || m_keys[1] || m_keys[2] || m_keys[3]) {
        m_yaw += (m_keys[1] ? step : 0) - (m_keys[0] ? step : 0);
        m_pitch = Clamp(m_pitch + (m_keys[2] ? step : 0) - (m_keys[3] ? step : 0), -89, 89);
        m_headMoved = true;
    }
    Input& input = engine.GetInput();
    // The desktop controls turn the head on top of what the gyroscope reports; a head pose set
    // otherwise (a script's look) stays until one of them moves.
    if (!m_headMoved && !input.GyroscopeEnabled()) return;
    // The head looks straight ahead while the phone is held upright.
    const Quat held =
        input.GyroscopeEnabled() ? input.GyroscopeAttitude() * Input::kUprightAttitude.Inverse() : Quat::Identity();
    input.SetHeadRotation(Quat::Euler(-m_pitch, m_yaw, 0) * held);
    m_headMoved = false;
}

}  // namespace Quenby::Platform
