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

void Physics::Add(BoxCollider& collider) {
    m_entries.push_back({collider.GetHandle<BoxCollider>(), &collider});
    m_listChanged = true;
}

void Physics::Remove(BoxCollider& collider) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.handle.Expired() || e.collider == &collider; });
    m_listChanged = true;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, unsigned layerMask) const {
    std::optional<RaycastHit> best;
    Vec3 direction = ray.direction.Normalized();
    for (const Entry& entry : m_entries) {
        BoxCollider* c = entry.handle.Get();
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

void Physics::Refresh() {
    m_moved.clear();
    for (std::uint32_t index = 0; index < m_entries.size(); ++index) {
        Entry& e = m_entries[index];
        const BoxCollider& c = *e.collider;
        std::uint64_t movedAt = 0;
        for (const SceneObject* o = &c.Object(); o; o = o->Parent())
            movedAt = std::max(movedAt, o->GetTransform().ChangedAt());
        if (e.computed && movedAt == e.movedAt && c.center == e.center && c.size == e.size &&
            c.isTrigger == e.isTrigger)
            continue;
        e.computed = true;
        e.movedAt = movedAt;
        e.center = c.center;
        e.size = c.size;
        e.isTrigger = c.isTrigger;
        c.WorldBounds(e.min, e.max);
        m_widest = std::max(m_widest, e.max.x - e.min.x);
        m_moved.push_back(index);
    }
}

void Physics::SortAlongX(bool whole) {
    const std::size_t n = m_entries.size();
    auto lowX = [&](std::uint32_t i) { return m_entries[i].min.x; };
    auto place = [&](std::size_t at, std::uint32_t index) {
        m_alongX[at] = index;
        m_entries[index].sortedAt = static_cast<std::uint32_t>(at);
    };
    if (whole) {
        m_alongX.resize(n);
        for (std::size_t i = 0; i < n; ++i) m_alongX[i] = static_cast<std::uint32_t>(i);
        std::sort(m_alongX.begin(), m_alongX.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return lowX(a) < lowX(b); });
        for (std::size_t at = 0; at < n; ++at) place(at, m_alongX[at]);
        return;
    }
    // Each moved box travels to its place, which costs what it moved.
    for (const std::uint32_t index : m_moved) {
        const float x = lowX(index);
        std::size_t at = m_entries[index].sortedAt;
        for (; at > 0 && lowX(m_alongX[at - 1]) > x; --at) place(at, m_alongX[at - 1]);
        for (; at + 1 < n && lowX(m_alongX[at + 1]) < x; ++at) place(at, m_alongX[at + 1]);
        place(at, index);
    }
}

bool Physics::Overlap(std::uint32_t i, std::uint32_t j) const {
    const Entry& a = m_entries[i];
    const Entry& b = m_entries[j];
    if (a.min.x > b.max.x || a.max.x < b.min.x || a.min.y > b.max.y || a.max.y < b.min.y || a.min.z > b.max.z ||
        a.max.z < b.min.z)
        return false;
    return (a.isTrigger || b.isTrigger) && &a.collider->Object() != &b.collider->Object();
}

void Physics::FindPairs(bool whole) {
    auto add = [&](std::uint32_t i, std::uint32_t j) { m_pairs.emplace_back(std::min(i, j), std::max(i, j)); };
    const std::size_t n = m_alongX.size();
    if (whole) {
        // Sweeping along x meets only the boxes whose x ranges overlap.
        m_pairs.clear();
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t m = k + 1; m < n && m_entries[m_alongX[m]].min.x <= m_entries[m_alongX[k]].max.x; ++m)
                if (Overlap(m_alongX[k], m_alongX[m])) add(m_alongX[k], m_alongX[m]);
    } else {
        // The pairs of boxes that stayed stand; each moved box looks for its own among the boxes
        // whose low x lies within the widest box's width before it and its own high x.
        for (const std::uint32_t index : m_moved) m_entries[index].moved = true;
        std::erase_if(m_pairs, [&](const auto& p) { return m_entries[p.first].moved || m_entries[p.second].moved; });
        for (const std::uint32_t index : m_moved) {
            const Entry& a = m_entries[index];
            auto at = std::lower_bound(m_alongX.begin(), m_alongX.end(), a.min.x - m_widest,
                                       [&](std::uint32_t i, float x) { return m_entries[i].min.x < x; });
            for (; at != m_alongX.end() && m_entries[*at].min.x <= a.max.x; ++at) {
                const Entry& b = m_entries[*at];
                // A pair of two moved boxes is found from the one listed first.
                if (*at == index || (b.moved && *at < index)) continue;
                if (Overlap(index, *at)) add(index, *at);
            }
        }
        for (const std::uint32_t index : m_moved) m_entries[index].moved = false;
    }
    std::sort(m_pairs.begin(), m_pairs.end());
}

void Physics::UpdateTriggers() {
    if (std::erase_if(m_entries, [](const Entry& e) { return e.handle.Expired(); }) > 0) m_listChanged = true;
    Refresh();
    // The same boxes as at the last check: the same overlaps.
    if (m_moved.empty() && !m_listChanged) return;
    // Colliders came or went (their places in the list changed), or so many moved that starting
    // over costs less.
    const bool whole = std::exchange(m_listChanged, false) || m_moved.size() * 8 > m_entries.size();
    if (whole) {
        m_widest = 0;
        for (const Entry& e : m_entries) m_widest = std::max(m_widest, e.max.x - e.min.x);
    }
    SortAlongX(whole);
    FindPairs(whole);
    using Pair = std::pair<Handle<BoxCollider>, Handle<BoxCollider>>;
    std::vector<Pair> now;
    now.reserve(m_pairs.size());
    for (const auto& [i, j] : m_pairs) now.emplace_back(m_entries[i].handle, m_entries[j].handle);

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
