#include "input/TargetLook.h"

#include "input/InputTarget.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "util/Utils.h"

namespace Quenby {

using Platform::Color;

void TargetLook::Start() {
    FindPartners();
    m_shownState = State();
    m_shown = m_from = ColourOf(m_shownState);
    m_elapsed = m_transitionSeconds;
    if (auto* image = Object().GetComponent<Platform::Image>()) m_restShadow = image->shadow;
    m_glowShown = m_glowFrom = GlowOf(m_shownState);
    Show();
}

void TargetLook::Show() {
    auto* image = Object().GetComponent<Platform::Image>();
    if (!image) return;
    image->color = m_shown;
    if (m_focusGlow.blur <= 0) return;
    const float k = m_glowShown;
    auto mix = [k](float a, float b) { return a + (b - a) * k; };
    const Platform::Shadow &a = m_restShadow, &b = m_focusGlow;
    image->shadow = {
        mix(a.blur, b.blur),
        {mix(a.offset.x, b.offset.x), mix(a.offset.y, b.offset.y)},
        {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)}};
}

void TargetLook::SetHovered(bool hovered) {
    m_hovered = hovered;
    Wake();
}

void TargetLook::Pressed() {
    m_pressedLeft = kPressedSeconds;
    Wake();
}

void TargetLook::FindPartners() {
    const std::size_t count = Object().Components().size();
    if (count == m_partnersFoundAmong) return;
    m_partnersFoundAmong = count;
    m_target = Object().GetComponent<InputTarget>();
    Platform::Button* button = Object().GetComponent<Platform::Button>();
    if (button == m_button) return;
    m_button = button;
    // The button says when its state changes, so a look at rest need not ask every frame.
    if (button)
        button->onStateChanged.AddListener([look = GetHandle<TargetLook>()] {
            if (TargetLook* l = look.Get()) l->Wake();
        });
}

bool TargetLook::Disabled() const {
    return (m_target && !m_target->Enabled()) || (m_button && (!m_button->Enabled() || !m_button->Interactable()));
}

LookState TargetLook::State() const {
    if (Disabled()) return LookState::Disabled;
    if (m_pressedLeft > 0) return LookState::Pressed;
    return m_hovered ? LookState::Hovered : LookState::Rest;
}

float TargetLook::GlowOf(LookState state) {
    return state == LookState::Hovered || state == LookState::Pressed ? 1.0f : 0.0f;
}

const Color& TargetLook::ColourOf(LookState state) const {
    switch (state) {
        case LookState::Hovered:
            return m_colours.hovered;
        case LookState::Pressed:
            return m_colours.pressed;
        case LookState::Disabled:
            return m_colours.disabled;
        case LookState::Rest:
            break;
    }
    return m_colours.rest;
}

void TargetLook::Update() {
    FindPartners();
    // At rest (most looks of a large room) nothing below is needed, not even the frame time.
    if (m_pressedLeft > 0) m_pressedLeft -= GetEngine().DeltaTime();
    const LookState state = State();
    if (state != m_shownState) {
        m_shownState = state;
        m_from = m_shown;
        m_glowFrom = m_glowShown;
        m_elapsed = 0;
    }
    if (m_elapsed >= m_transitionSeconds) {
        if (m_pressedLeft <= 0) Sleep();
        return;
    }
    m_elapsed += GetEngine().DeltaTime();
    const Color& to = ColourOf(state);
    const double d = m_transitionSeconds;
    const double t = m_elapsed < m_transitionSeconds ? m_elapsed : d;
    auto ease = [&](float from, float target) {
        return static_cast<float>(Utils::CubicEaseOut(t, from, target - from, d));
    };
    m_shown = {ease(m_from.r, to.r), ease(m_from.g, to.g), ease(m_from.b, to.b), ease(m_from.a, to.a)};
    m_glowShown = ease(m_glowFrom, GlowOf(state));
    Show();
}

}  // namespace Quenby
