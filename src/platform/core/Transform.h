#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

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
    void SetLocalPosition(Vec3 p) { Assign(m_localPosition, p); }
    Quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quat q) { Assign(m_localRotation, q.Normalized()); }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) { Assign(m_localScale, s); }
    Vec3 LocalEulerAngles() const { return m_localRotation->EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { Assign(m_localRotation, Quat::Euler(degrees)); }

    // When this pose last changed, or the object went under another parent: a number of one
    // process-wide count of such changes, so the newest along a chain of parents tells whether
    // anything on it moved since a number seen before (0: never).
    std::uint64_t ChangedAt() const { return m_changedAt; }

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
    friend class SceneObject;  // which moves an object under another parent

    template <class T>
    void Assign(Watched<T>& field, T value) {
        if (field == value) return;
        field = std::move(value);
        Moved();
    }
    void Moved() { m_changedAt = s_changes.fetch_add(1, std::memory_order_relaxed) + 1; }

    static constexpr std::size_t kMaxDepth = 256;
    static inline std::atomic<std::uint64_t> s_changes{0};
    SceneObject& m_owner;
    // Watched: a moved object changes the picture.
    Watched<Vec3> m_localPosition;
    Watched<Quat> m_localRotation;
    Watched<Vec3> m_localScale = Vec3::One();
    std::uint64_t m_changedAt = 0;
};

}  // namespace Quenby::Platform
