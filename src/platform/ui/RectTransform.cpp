#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

RectTransform* RectTransform::ParentRect() const {
    SceneObject* parent = Object().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::LocalRect(Vec2& lowerLeft, Vec2& upperRight) const {
    Vec2 size = Size();
    lowerLeft = {-pivot->x * size.x, -pivot->y * size.y};
    upperRight = {(1 - pivot->x) * size.x, (1 - pivot->y) * size.y};
}

void RectTransform::RectInParent(Vec2& lowerLeft, Vec2& upperRight) const {
    RectTransform* parent = ParentRect();
    Vec2 pll, pur;
    parent->LocalRect(pll, pur);
    Vec2 psize = pur - pll;
    lowerLeft = pll + Vec2{anchorMin->x * psize.x, anchorMin->y * psize.y} + offsetMin;
    upperRight = pll + Vec2{anchorMax->x * psize.x, anchorMax->y * psize.y} + offsetMax;
}

Vec2 RectTransform::Size() const {
    if (!ParentRect()) return m_rootSize;
    Vec2 ll, ur;
    RectInParent(ll, ur);
    return ur - ll;
}

void RectTransform::SetSizeAroundAnchor(Vec2 size) {
    anchorMax = anchorMin;
    offsetMin = size * -0.5f;
    offsetMax = size * 0.5f;
}

void RectTransform::Layout() {
    if (!ParentRect()) return;
    Vec2 ll, ur;
    RectInParent(ll, ur);
    Vec2 at = ll + Vec2{pivot->x * (ur.x - ll.x), pivot->y * (ur.y - ll.y)};
    Transform& t = GetTransform();
    t.SetLocalPosition({at.x, at.y, t.LocalPosition().z});
}

void RectTransform::MoveTo(Vec2 local) {
    if (!ParentRect()) {
        GetTransform().SetLocalPosition({local.x, local.y, GetTransform().LocalPosition().z});
        return;
    }
    Layout();
    const Vec3 at = GetTransform().LocalPosition();
    const Vec2 shift{local.x - at.x, local.y - at.y};
    // Already there, but for the rounding of laying out: moving by the rounding would shift
    // the offsets back and forth at every call (a cursor placed every frame, never still).
    if (std::abs(shift.x) < kStill && std::abs(shift.y) < kStill) return;
    Translate(shift);
    Layout();
}

Vec2 RectTransform::LayOutIn(const RectTransform& parent, Vec2 parentSize) {
    // The parent's rectangle in its own space has its origin at its pivot.
    const Vec2 pll{-parent.pivot->x * parentSize.x, -parent.pivot->y * parentSize.y};
    const Vec2 ll = pll + Vec2{anchorMin->x * parentSize.x, anchorMin->y * parentSize.y} + offsetMin;
    const Vec2 ur = pll + Vec2{anchorMax->x * parentSize.x, anchorMax->y * parentSize.y} + offsetMax;
    const Vec2 at = ll + Vec2{pivot->x * (ur.x - ll.x), pivot->y * (ur.y - ll.y)};
    Transform& t = GetTransform();
    t.SetLocalPosition({at.x, at.y, t.LocalPosition().z});
    return ur - ll;
}

std::array<Vec3, 4> RectTransform::WorldCorners() {
    // Every rectangle up the chain is laid out first, so the corners reflect current offsets:
    // from the root down, each in the size of the one above (one walk, whatever the depth).
    RectTransform* chain[kMaxDepth];
    std::size_t depth = 0;
    for (RectTransform* r = this; r && depth < kMaxDepth; r = r->ParentRect()) chain[depth++] = r;
    Vec2 size = chain[depth - 1]->ParentRect() ? chain[depth - 1]->Size() : chain[depth - 1]->m_rootSize.Get();
    for (std::size_t i = depth - 1; i-- > 0;) size = chain[i]->LayOutIn(*chain[i + 1], size);
    const Vec2 ll{-pivot->x * size.x, -pivot->y * size.y};
    const Vec2 ur{(1 - pivot->x) * size.x, (1 - pivot->y) * size.y};
    const Transform::WorldPose pose = GetTransform().World();
    return {pose.Apply({ll.x, ll.y, 0}), pose.Apply({ll.x, ur.y, 0}), pose.Apply({ur.x, ur.y, 0}),
            pose.Apply({ur.x, ll.y, 0})};
}

}  // namespace Quenby::Platform
