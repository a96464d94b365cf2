#include "platform/ui/UIHitTest.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/core/Rect.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace Quenby::Platform {

namespace {
// Coplanar elements of one canvas: the one drawn later is on top.
constexpr float kSamePlane = 1e-4f;

// Position of `p` in the parallelogram of `corners` (lower-left, upper-left, upper-right,
// lower-right): (u, v) with 0..1 inside. False for a degenerate rectangle.
bool Inside(const std::array<Vec3, 4>& corners, Vec3 p, bool flat) {
    Vec3 origin = corners[0], across = corners[3] - corners[0], up = corners[1] - corners[0];
    Vec3 d = p - origin;
    if (flat) {
        across.z = up.z = d.z = 0;
    }
    float aa = Dot(across, across), uu = Dot(up, up);
    if (aa <= 0 || uu <= 0) return false;
    float u = Dot(d, across) / aa, v = Dot(d, up) / uu;
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// Whether `p` lies outside the clip rectangle of a RectMask at or above `object`.
bool ClippedOut(SceneObject& object, Vec3 p, bool flat) {
    for (SceneObject* o = &object; o; o = o->Parent()) {
        auto* mask = o->GetComponent<RectMask>();
        auto* rect = o->GetComponent<RectTransform>();
        if (mask && rect && mask->IsActiveAndEnabled() && !Inside(rect->WorldCorners(), p, flat)) return true;
    }
    return false;
}

// A backdrop dims the whole screen around its panel (a modal): the touches there are the panel's
// too, so nothing drawn before it takes them.
bool HasBackdrop(SceneObject& object) {
    const Image* image = object.GetComponent<Image>();
    return image && image->raycastTarget && image->backdrop->a > 0;
}

// The hittable graphics under `object`, in drawing order, leaving out what a group that does not
// block raycasts holds. The visitor leaves the tree alone, so the walk reads the child lists in
// place.
template <typename F>
void ForEachTargetUnder(SceneObject& object, F& visit) {
    if (!object.ActiveSelf()) return;
    Graphic* target = nullptr;
    for (const auto& c : object.Components()) {
        if (auto* group = ComponentCast<CanvasGroup>(c.get()); group && group->Enabled() && !group->blocksRaycasts)
            return;
        if (auto* graphic = ComponentCast<Graphic>(c.get());
            graphic && !target && graphic->raycastTarget && graphic->IsActiveAndEnabled())
            target = graphic;
    }
    if (target)
        if (RectTransform* rect = target->Rect()) visit(object, *rect);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) ForEachTargetUnder(object.Child(i), visit);
}

template <typename F>
void ForEachTarget(Canvas& canvas, F&& visit) {
    ForEachTargetUnder(canvas.Object(), visit);
}

std::vector<Canvas*> Canvases(CanvasRenderMode mode) {
    std::vector<Canvas*> found;
    for (Canvas* canvas : Canvas::RootCanvases())
        if (canvas->renderMode == mode) found.push_back(canvas);
    return found;
}
}  // namespace

std::optional<UIHit> UIHitTest::AtScreenPoint(Engine& engine, Vec2 screen) {
    auto canvases = Canvases(CanvasRenderMode::ScreenSpaceOverlay);
    // Highest sorting order first; among equals the one enabled later is drawn over.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    std::vector<Canvas*> ordered;
    for (std::size_t i = 0; i < canvases.size();) {
        std::size_t j = i;
        while (j < canvases.size() && canvases[j]->sortingOrder == canvases[i]->sortingOrder) ++j;
        for (std::size_t k = j; k-- > i;) ordered.push_back(canvases[k]);
        i = j;
    }
    for (Canvas* canvas : ordered) {
        canvas->Refresh();
        std::optional<UIHit> top;
        ForEachTarget(*canvas, [&](SceneObject& o, RectTransform& rect) {
            Vec3 p{screen.x, screen.y, 0};
            if ((HasBackdrop(o) || Inside(rect.WorldCorners(), p, true)) && !ClippedOut(o, p, true))
                top = UIHit{&o, p, 0};
        });
        if (top) return top;
    }
    if (Camera* camera = Camera::Main())
        return AlongRay(engine, camera->ScreenPointToRay(screen), camera->farClipPlane);
    return std::nullopt;
}

std::optional<UIHit> UIHitTest::AlongRay(Engine& engine, const Ray& ray, float maxDistance) {
    Vec3 direction = ray.direction.Normalized();
    if (direction == Vec3::Zero()) return std::nullopt;
    std::optional<UIHit> best;
    for (Canvas* canvas : Canvases(CanvasRenderMode::WorldSpace)) {
        ForEachTarget(*canvas, [&](SceneObject& o, RectTransform& rect) {
            auto corners = rect.WorldCorners();
            Vec3 normal = Cross(corners[1] - corners[0], corners[3] - corners[0]);
            float facing = Dot(direction, normal);
            if (std::fabs(facing) < 1e-12f) return;
            float t = Dot(corners[0] - ray.origin, normal) / facing;
            if (t < 0 || t > maxDistance) return;
            Vec3 point = ray.origin + direction * t;
            if (!Inside(corners, point, false) || ClippedOut(o, point, false)) return;
            if (!best || t <= best->distance + kSamePlane) best = UIHit{&o, point, t};
        });
    }
    if (auto hit = engine.GetPhysics().Raycast({ray.origin, direction}, maxDistance))
        if (!best || hit->distance < best->distance - kSamePlane)
            best = UIHit{&hit->collider->Object(), hit->point, hit->distance};
    return best;
}

SceneObject* UIHitTest::TargetOf(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (ComponentCast<PointerHandler>(c.get()) && c->IsActiveAndEnabled()) return o;
    return nullptr;
}

Vec3 UIHitTest::WorldCentreOf(SceneObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) {
        auto corners = rect->WorldCorners();
        return (corners[0] + corners[2]) * 0.5f;
    }
    if (auto* collider = object.GetComponent<BoxCollider>()) {
        Vec3 min, max;
        collider->WorldBounds(min, max);
        return (min + max) * 0.5f;
    }
    return object.GetTransform().Position();
}

Vec2 UIHitTest::ScreenCentreOf(Engine& engine, SceneObject& object) {
    const DeviceProfile& device = engine.GetDevice();
    Rect screen{0, 0, static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
    auto onScreen = [&](Vec2 p) {
        if (!screen.Contains(p))
            throw std::runtime_error("\"" + object.Name() + "\" is off screen (at " + std::to_string(p.x) + ", " +
                                     std::to_string(p.y) + ")");
        return p;
    };
    if (auto* rect = object.GetComponent<RectTransform>()) {
        Canvas* canvas = Canvas::RootCanvasOf(object);
        if (canvas && canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
            canvas->Refresh();
            auto corners = rect->WorldCorners();
            return onScreen({(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
        }
    }
    Vec3 world = WorldCentreOf(object);
    Camera* camera = Camera::Main();
    if (!camera) throw std::runtime_error("no camera shows \"" + object.Name() + "\"");
    Vec3 p = camera->WorldToScreenPoint(world);
    if (p.z <= 0) throw std::runtime_error("\"" + object.Name() + "\" is off screen (behind the camera)");
    return onScreen({p.x, p.y});
}

}  // namespace Quenby::Platform
