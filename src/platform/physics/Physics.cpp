#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"

namespace Quenby::Platform {

namespace {
// Slab test of a ray against the box [min, max] in the collider's local (unscaled) space.
std::optional<std::pair<float, Vec3>> IntersectBox(Vec3 origin, Vec3 direction, Vec3 min, Vec3 max) {
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    Vec3 normal;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float t1 = (lo[axis] - o[axis]) / d[axis];
        float t2 = (hi[axis] - o[axis]) / d[axis];
        float sign = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            normal = {};
            (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = sign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar || tFar < 0) return std::nullopt;
    }
    if (tNear < 0) return std::make_pair(0.0f, -direction);  // the ray starts inside the box
    return std::make_pair(tNear, normal);
}

bool Live(const BoxCollider* c) { return c && c->IsActiveAndEnabled(); }
}  // namespace

void Physics::Add(BoxCollider& collider) { m_colliders.push_back(collider.GetHandle<BoxCollider>()); }

void Physics::Remove(BoxCollider& collider) {
    std::erase_if(m_colliders, [&](const auto& h) { return h.Expired() || h.Get() == &collider; });
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, unsigned layerMask) const {
    std::optional<RaycastHit> best;
    Vec3 direction = ray.direction.Normalized();
    for (const auto& handle : m_colliders) {
        BoxCollider* c = handle.Get();
        if (!Live(c) || c->layer < 0 || c->layer > 31 || !(layerMask & (1u << c->layer))) continue;
        const Transform& t = c->GetTransform();
        // Work in the object's space with the scale folded into the box, so distances stay world distances.
        Quat inverse = t.Rotation().Inverse();
        Vec3 origin = inverse * (ray.origin - t.Position());
        Vec3 localDirection = inverse * direction;
        Vec3 scale = t.LossyScale();
        Vec3 half = Scale(c->size * 0.5f, scale);
        Vec3 center = Scale(c->center, scale);
        Vec3 absHalf{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
        auto hit = IntersectBox(origin, localDirection, center - absHalf, center + absHalf);
        if (!hit || hit->first > maxDistance) continue;
        if (best && best->distance <= hit->first) continue;
        best = RaycastHit{ray.origin + direction * hit->first, t.Rotation() * hit->second, hit->first, c};
    }
    return best;
}

void Physics::UpdateTriggers() {
    std::erase_if(m_colliders, [](const auto& h) { return h.Expired(); });
    auto notify = [](BoxCollider& self, BoxCollider& other, bool enter) {
        auto components = self.Object().Components();
        for (const auto& c : components)
            Guard([&] {
                if (enter)
                    c->OnTriggerEnter(other);
                else
                    c->OnTriggerExit(other);
            });
    };
    // Broad phase: every live collider's world box once, sorted by its low x; sweeping along x
    // meets only the boxes whose x ranges overlap, so the frame costs what overlaps rather than
    // every pair of colliders.
    struct Box {
        std::size_t order;  // in m_colliders: pairs keep the order they were reported in
        Vec3 min, max;
    };
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < m_colliders.size(); ++i)
        if (BoxCollider* c = m_colliders[i].Get(); Live(c)) {
            Box& box = boxes.emplace_back(Box{i, {}, {}});
            c->WorldBounds(box.min, box.max);
        }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.min.x < b.min.x; });
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        for (std::size_t m = k + 1; m < boxes.size() && boxes[m].min.x <= boxes[k].max.x; ++m) {
            const Box& a = boxes[k];
            const Box& b = boxes[m];
            if (a.min.y > b.max.y || a.max.y < b.min.y || a.min.z > b.max.z || a.max.z < b.min.z) continue;
            BoxCollider& ca = *m_colliders[a.order].Get();
            BoxCollider& cb = *m_colliders[b.order].Get();
            if ((!ca.isTrigger && !cb.isTrigger) || &ca.Object() == &cb.Object()) continue;
            found.emplace_back(std::min(a.order, b.order), std::max(a.order, b.order));
        }
    std::sort(found.begin(), found.end());
    using Pair = std::pair<Handle<BoxCollider>, Handle<BoxCollider>>;
    std::vector<Pair> now;
    now.reserve(found.size());
    for (const auto& [i, j] : found) now.emplace_back(m_colliders[i], m_colliders[j]);

    // Handles ordered by their target's identity, which holds after the target is gone.
    auto before = [](const Pair& x, const Pair& y) {
        if (x.first.Weak().owner_before(y.first.Weak())) return true;
        if (y.first.Weak().owner_before(x.first.Weak())) return false;
        return x.second.Weak().owner_before(y.second.Weak());
    };
    auto sorted = [&](const std::vector<Pair>& list) {
        std::vector<Pair> copy = list;
        std::sort(copy.begin(), copy.end(), before);
        return copy;
    };
    const std::vector<Pair> lastSorted = sorted(m_overlaps), nowSorted = sorted(now);
    auto contains = [&](const std::vector<Pair>& list, const Pair& pair) {
        return std::binary_search(list.begin(), list.end(), pair, before);
    };
    for (const auto& pair : now)
        if (!contains(lastSorted, pair)) {
            notify(*pair.first.Get(), *pair.second.Get(), true);
            if (pair.second.Get() && pair.first.Get()) notify(*pair.second.Get(), *pair.first.Get(), true);
        }
    for (const auto& pair : m_overlaps)
        if (!contains(nowSorted, pair)) {
            BoxCollider* a = pair.first.Get();
            BoxCollider* b = pair.second.Get();
            if (a && b) {
                notify(*a, *b, false);
                notify(*b, *a, false);
            }
        }
    m_overlaps = std::move(now);
}

}  // namespace Quenby::Platform
