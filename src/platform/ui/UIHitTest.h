#pragma once
// Which interface element lies under a screen point or along a ray.
//
// Elements are the enabled graphics with `raycastTarget` on active objects under the root
// canvases (not under an enabled canvas group that does not block raycasts), and the enabled box
// colliders (3D objects). Screen-space canvases are tested first,
// highest sorting order first, and within a canvas the element drawn last (on top) wins. Rays
// test world-space canvases and colliders, and the nearest hit wins (an element over a collider
// at the same distance wins). A screen point that hits no screen-space element is turned into a
// ray by the main camera.

#include <limits>
#include <optional>

#include "platform/core/Math.h"

namespace Quenby::Platform {

class Engine;
class SceneObject;

struct UIHit {
    SceneObject* object = nullptr;  // the element's object
    Vec3 point;                     // the world point hit
    float distance = 0;             // along the ray; 0 on a screen-space canvas
};

class UIHitTest {
public:
    static std::optional<UIHit> AtScreenPoint(Engine& engine, Vec2 screen);
    static std::optional<UIHit> AlongRay(Engine& engine, const Ray& ray,
                                         float maxDistance = std::numeric_limits<float>::infinity());
    // The pointer target of a hit: the nearest object at or above `hit` that carries a
    // PointerHandler component, or none.
    static SceneObject* TargetOf(SceneObject* hit);
    // The centre of `object` in the world: of its rectangle, of its collider, or its position.
    static Vec3 WorldCentreOf(SceneObject& object);
    // Where `object` appears on the screen: the centre of its rectangle, of its collider, or its
    // position, in pixels. Throws std::runtime_error saying why when it is not on the screen.
    static Vec2 ScreenCentreOf(Engine& engine, SceneObject& object);
};

}  // namespace Quenby::Platform
