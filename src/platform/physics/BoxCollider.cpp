#include "platform/physics/BoxCollider.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

void BoxCollider::OnEnable() { GetEngine().GetPhysics().Add(*this); }
void BoxCollider::OnDisable() { GetEngine().GetPhysics().Remove(*this); }

void BoxCollider::WorldBounds(Vec3& min, Vec3& max) const {
    const Transform::WorldPose pose = GetTransform().World();
    Vec3 half = size * 0.5f;
    min = {1e30f, 1e30f, 1e30f};
    max = {-1e30f, -1e30f, -1e30f};
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 local{center.x + (corner & 1 ? half.x : -half.x), center.y + (corner & 2 ? half.y : -half.y),
                   center.z + (corner & 4 ? half.z : -half.z)};
        Vec3 p = pose.Apply(local);
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
}

}  // namespace Quenby::Platform
