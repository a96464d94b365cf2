#include "platform/core/Transform.h"

#include <stdexcept>

#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

namespace {
Vec3 SafeDivide(Vec3 v, Vec3 by) {
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, by.x), div(v.y, by.y), div(v.z, by.z)};
}
}  // namespace

Transform* Transform::Parent() const {
    SceneObject* parent = m_owner.Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

Transform::WorldPose Transform::World() const {
    // One walk up the chain, then down from the root: each level places its local pose in its
    // parent's world pose.
    const Transform* chain[kMaxDepth];
    std::size_t depth = 0;
    for (const Transform* t = this; t; t = t->Parent()) {
        if (depth == kMaxDepth) throw std::length_error("Transform: the hierarchy is deeper than 256 levels");
        chain[depth++] = t;
    }
    WorldPose pose{chain[depth - 1]->m_localPosition, chain[depth - 1]->m_localRotation,
                   chain[depth - 1]->m_localScale};
    for (std::size_t i = depth - 1; i-- > 0;) {
        const Transform& t = *chain[i];
        pose.position = pose.position + pose.rotation * Scale(pose.scale, t.m_localPosition);
        pose.rotation = pose.rotation * t.m_localRotation;
        pose.scale = Scale(pose.scale, t.m_localScale);
    }
    return pose;
}

Vec3 Transform::Position() const { return World().position; }

void Transform::SetPosition(Vec3 world) {
    const Transform* parent = Parent();
    Assign(m_localPosition, parent ? parent->InverseTransformPoint(world) : world);
}

Quat Transform::Rotation() const { return World().rotation; }

void Transform::SetRotation(Quat world) {
    const Transform* parent = Parent();
    Assign(m_localRotation, (parent ? parent->Rotation().Inverse() * world : world).Normalized());
}

Vec3 Transform::LossyScale() const { return World().scale; }

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 direction = target - Position();
    if (direction.Length() < 1e-6f) return;
    SetRotation(Quat::LookRotation(direction, up));
}

void Transform::Rotate(Vec3 eulerDegrees) {
    Assign(m_localRotation, (m_localRotation.Get() * Quat::Euler(eulerDegrees)).Normalized());
}

Vec3 Transform::TransformPoint(Vec3 local) const { return World().Apply(local); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const WorldPose pose = World();
    return SafeDivide(pose.rotation.Inverse() * (world - pose.position), pose.scale);
}

}  // namespace Quenby::Platform
