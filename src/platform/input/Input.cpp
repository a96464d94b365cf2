#include "platform/input/Input.h"

#include <algorithm>
#include <array>

namespace Quenby::Platform {

namespace {
struct PhaseName {
    TouchPhase phase;
    std::string_view name;
};
constexpr std::array kPhaseNames{
    PhaseName{TouchPhase::Began, "began"},           PhaseName{TouchPhase::Moved, "moved"},
    PhaseName{TouchPhase::Stationary, "stationary"}, PhaseName{TouchPhase::Ended, "ended"},
    PhaseName{TouchPhase::Canceled, "canceled"},
};
}  // namespace

std::string_view ToString(TouchPhase phase) {
    for (const auto& row : kPhaseNames)
        if (row.phase == phase) return row.name;
    return "unknown";
}

std::optional<TouchPhase> TouchPhaseFromString(std::string_view text) {
    for (const auto& row : kPhaseNames)
        if (row.name == text) return row.phase;
    return std::nullopt;
}

void Input::BeginFrame() {
    std::erase_if(m_touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    std::fill(std::begin(m_buttonsDown), std::end(m_buttonsDown), false);
    std::fill(std::begin(m_buttonsUp), std::end(m_buttonsUp), false);
    m_backDown = false;
    m_scrollWheel = 0;
    m_scrollWheelSideways = 0;
    m_droppedFiles.clear();
}

void Input::SetTouch(int fingerId, Vec2 position, TouchPhase phase) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it == m_touches.end()) {
        m_touches.push_back({fingerId, position, {}, phase});
        return;
    }
    it->deltaPosition = it->deltaPosition + (position - it->position);
    it->position = position;
    it->phase = phase;
}

void Input::SetPointerButton(int button, bool pressed) {
    if (!Valid(button) || m_buttons[button] == pressed) return;
    m_buttons[button] = pressed;
    (pressed ? m_buttonsDown : m_buttonsUp)[button] = true;
}

void Input::SetGyroscopePresent(bool present) {
    m_gyroPresent = present;
    if (!present) m_gyroEnabled = false;
}

}  // namespace Quenby::Platform
