#pragma once
// How a control shows its state: at rest, hovered (the pointer on it), pressed (a short flash
// after a click) or disabled (its pointer target or button switched off). Its image eases to the
// state's colour over a short transition; the pointer target reports enter, exit and click.

#include "platform/core/Color.h"
#include "platform/core/Component.h"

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

    void SetHovered(bool hovered);
    void Pressed();
    LookState State() const;

protected:
    void Start() override;
    void Update() override;

private:
    bool Disabled() const;
    const Platform::Color& ColourOf(LookState state) const;

    bool m_hovered = false;
    float m_pressedLeft = 0;
    LookState m_shownState = LookState::Rest;
    Platform::Color m_from, m_shown;
    float m_elapsed = 0;
};

}  // namespace Quenby
