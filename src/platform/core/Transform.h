#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.

#include <cstddef>

#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return m_owner; }
    Transform* Parent() const;

    Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p) { m_localPosition = p; }
    Quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quat q) { m_localRotation = q.Normalized(); }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) { m_localScale = s; }
    Vec3 LocalEulerAngles() const { return m_localRotation->EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { m_localRotation = Quat::Euler(degrees); }

    // The world position, rotation and (lossy) scale at once, for callers that need several.
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        Vec3 Apply(Vec3 local) const { return position + rotation * Scale(scale, local); }
    };
    WorldPose World() const;

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // Product of the scales up the chain (exact when no parent is rotated and scaled unevenly).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    // Turns the object so that its forward points at `target` (world), its up towards `up`.
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());
    void Rotate(Vec3 eulerDegrees);  // about the local axes

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

private:
    static constexpr std::size_t kMaxDepth = 256;
    SceneObject& m_owner;
    // Watched: a moved object changes the picture.
    Watched<Vec3> m_localPosition;
    Watched<Quat> m_localRotation;
    Watched<Vec3> m_localScale = Vec3::One();
};

}  // namespace Quenby::Platform
