#pragma once
// A scroll view, vertical or sideways. Its object's rectangle is the viewport (give it a RectMask,
// so what lies outside is neither drawn nor hit); `content` is a child rectangle anchored at the
// viewport's top (sideways: its left) that is moved up and down (left and right) through its offsets.
//
// A touch that begins inside the viewport drags the content; released, it keeps its speed and
// slows down by `decelerationRate` per second (inertia). Beyond either end the content follows
// the finger less and less, and springs back within about `elasticity` seconds once released.
// The mouse wheel (sideways: its sideways turn) scrolls by `scrollSensitivity` units a notch. Main thread; reads Input once per
// frame in its update.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace Quenby::Platform {

class RectTransform;

enum class ScrollAxis { Vertical, Horizontal };

class ScrollRect : public Component {
public:
    Handle<RectTransform> content;
    ScrollAxis axis = ScrollAxis::Vertical;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 120;

    // How far the content is moved up from its top position (sideways: left from its left one), in
    // the viewport's units.
    float Position() const;
    float Velocity() const { return m_velocity; }
    bool Dragging() const { return m_dragging; }
    // The largest position at which the content's bottom (right end) is still inside the viewport
    // (0 when the content is shorter than the viewport).
    float MaxPosition() const;

protected:
    void Update() override;

private:
    RectTransform* Viewport() const;
    // The component of `v` along the axis, in the direction the position grows.
    float Along(Vec2 v) const { return axis == ScrollAxis::Vertical ? v.y : -v.x; }
    float Length(const RectTransform& rect) const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // Pixels to the viewport's units.
    float UnitsPerPixel() const;
    void SetPosition(float position);
    // How far `position` lies beyond the nearest end (0 inside).
    float Overshoot(float position) const;

    bool m_dragging = false;
    int m_finger = -1;
    float m_dragStartPosition = 0;
    float m_dragDistance = 0;
    float m_velocity = 0;
};

}  // namespace Quenby::Platform
