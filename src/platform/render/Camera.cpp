#include "platform/render/Camera.h"

#include <cmath>
#include <vector>

#include "platform/core/EnabledList.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

namespace {
EnabledList<Camera>& TheList() {
    static EnabledList<Camera> list;
    return list;
}
}  // namespace

Camera* Camera::Main() {
    auto live = TheList().Live();
    return live.empty() ? nullptr : live.front();
}

Camera* Camera::Drawn() {
    Camera* drawn = nullptr;
    for (Camera* camera : TheList().Live())
        if (!drawn || camera->depth > drawn->depth) drawn = camera;
    return drawn;
}

void Camera::OnEnable() { TheList().Add(*this); }

void Camera::OnDisable() { TheList().Remove(*this); }

Vec2 Camera::PixelSize() const {
    const DeviceProfile& device = GetEngine().GetDevice();
    return {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
}

float Camera::Aspect() const {
    Vec2 size = PixelSize();
    return size.y > 0 ? size.x / size.y : 1.0f;
}

float Camera::TanHalfFov() const { return std::tan(fieldOfView * 0.5f * kDeg2Rad); }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    Vec2 size = PixelSize();
    float depth = local.z;
    float h = (depth == 0 ? 1e-6f : depth) * TanHalfFov();
    float ndcX = local.x / (h * Aspect());
    float ndcY = local.y / h;
    return {(ndcX + 1) * 0.5f * size.x, (ndcY + 1) * 0.5f * size.y, depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = PixelSize();
    float ndcX = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
    float ndcY = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
    float h = screen.z * TanHalfFov();
    Vec3 local{ndcX * h * Aspect(), ndcY * h, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 origin = GetTransform().Position();
    return {origin, (ScreenToWorldPoint({screen.x, screen.y, 1}) - origin).Normalized()};
}

}  // namespace Quenby::Platform
