#pragma once
// How a control shows its state: at rest, hovered (the pointer on it), pressed (a short flash
// after a click) or disabled (its pointer target or button switched off). Its image eases to the
// state's colour over a short transition, and its shadow turns into the focus glow, when it has
// one, while the control is hovered or pressed; the pointer target reports enter, exit and click.
// A look at rest with nothing easing has no per-frame work: it sleeps until it is pointed at,
// pressed, shown again, its pointer target is switched on or off, or its button reports a change
// (made interactable or not, switched on or off).

#include <cstddef>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/ui/Image.h"

namespace Quenby::Platform {
class Button;
}

namespace Quenby {

class InputTarget;

enum class LookState { Rest, Hovered, Pressed, Disabled };

struct LookColours {
    Platform::Color rest, hovered, pressed, disabled;
};

class TargetLook : public Platform::Component {
public:
    static constexpr float kPressedSeconds = 0.2f;

    LookColours m_colours;
    float m_transitionSeconds = 0.15f;
    // The glow around the control pointed at (the focus look), in place of its own shadow; none
    // (no blur) leaves the shadow alone.
    Platform::Shadow m_focusGlow;

    void SetHovered(bool hovered);
    void Pressed();
    // Its pointer target was switched on or off.
    void TargetChanged() { Wake(); }
    LookState State() const;

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override { Wake(); }

private:
    bool Disabled() const;
    const Platform::Color& ColourOf(LookState state) const;
    static float GlowOf(LookState state);
    void Show();
    // The pointer target and button beside this look, found when it starts and at each update:
    // looked up again only when the object's components changed in number (they are only ever
    // added). The button found is listened to.
    void FindPartners();

    bool m_hovered = false;
    float m_pressedLeft = 0;
    LookState m_shownState = LookState::Rest;
    Platform::Color m_from, m_shown;
    Platform::Shadow m_restShadow;
    float m_glowFrom = 0, m_glowShown = 0;
    float m_elapsed = 0;
    std::size_t m_partnersFoundAmong = 0;
    const InputTarget* m_target = nullptr;
    const Platform::Button* m_button = nullptr;
};

}  // namespace Quenby
