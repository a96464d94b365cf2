#pragma once
// How a control shows its state: at rest, hovered (the pointer on it), pressed (a short flash
// after a click) or disabled (its pointer target or button switched off). Its image eases to the
// state's colour over a short transition, and its focus ring, when it has one, fades in while the
// control is hovered or pressed; the pointer target reports enter, exit and click.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class Image;
}

namespace Quenby {

enum class LookState { Rest, Hovered, Pressed, Disabled };

struct LookColours {
    Platform::Color rest, hovered, pressed, disabled;
};

class TargetLook : public Platform::Component {
public:
    static constexpr float kPressedSeconds = 0.2f;

    LookColours m_colours;
    float m_transitionSeconds = 0.15f;
    // An outline around the control (the focus look); its colour's alpha is what fades.
    Platform::Handle<Platform::Image> m_focusRing;

    void SetHovered(bool hovered);
    void Pressed();
    LookState State() const;

protected:
    void Start() override;
    void Update() override;

private:
    bool Disabled() const;
    const Platform::Color& ColourOf(LookState state) const;
    static float RingAlphaOf(LookState state);
    void Show();

    bool m_hovered = false;
    float m_pressedLeft = 0;
    LookState m_shownState = LookState::Rest;
    Platform::Color m_from, m_shown;
    float m_ringFrom = 0, m_ringShown = 0;
    float m_elapsed = 0;
};

}  // namespace Quenby
