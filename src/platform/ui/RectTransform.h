#pragma once
// The rectangle of an interface element, laid out in its parent's rectangle: anchors (fractions
// of the parent's size), the offsets of its lower-left and upper-right corners from those anchor
// points (in the parent's units), and a pivot. A rectangle without a parent rectangle (a canvas)
// has an explicit size. Laying out moves the object's local position to its pivot, so the world
// corners follow every transform up the chain (position, rotation, scale).

#include <array>
#include <cstddef>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class RectTransform : public Component {
public:
    Watched<Vec2> anchorMin = Vec2{0.5f, 0.5f};
    Watched<Vec2> anchorMax = Vec2{0.5f, 0.5f};
    Watched<Vec2> offsetMin;  // lower-left corner relative to the anchorMin point
    Watched<Vec2> offsetMax;  // upper-right corner relative to the anchorMax point
    Watched<Vec2> pivot = Vec2{0.5f, 0.5f};

    // Size of the rectangle (for a root rectangle: its explicit size).
    Vec2 Size() const;
    // For a rectangle without a parent rectangle.
    void SetRootSize(Vec2 size) { m_rootSize = size; }
    // Convenience for the common case: fixed size centred on the anchor point.
    void SetSizeAroundAnchor(Vec2 size);

    // The parent's rectangle, or none for a root rectangle.
    RectTransform* ParentRect() const;
    // Places the object's local position at its pivot inside the parent's rectangle.
    void Layout();
    // Moves the rectangle, size kept, so that its pivot lands at `local` in the parent's space
    // (both offsets shift by the same amount); what setting a local position means for it.
    void MoveTo(Vec2 local);
    // Shifts both offsets by `delta`.
    void Translate(Vec2 delta) {
        offsetMin = offsetMin + delta;
        offsetMax = offsetMax + delta;
    }
    // World corners in the order lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> WorldCorners();

private:
    // Lower-left and upper-right corners in the parent's local space (origin at its pivot).
    void RectInParent(Vec2& lowerLeft, Vec2& upperRight) const;
    // This rectangle in its own local space (origin at the pivot).
    void LocalRect(Vec2& lowerLeft, Vec2& upperRight) const;
    // Lays this rectangle out in `parent`, whose size is `parentSize`; returns its own size.
    Vec2 LayOutIn(const RectTransform& parent, Vec2 parentSize);

    static constexpr std::size_t kMaxDepth = 256;
    // A move shorter than this, in the parent's units, is the rounding of a layout, not a move.
    static constexpr float kStill = 1e-3f;

    Watched<Vec2> m_rootSize = Vec2{100, 100};
};

}  // namespace Quenby::Platform
