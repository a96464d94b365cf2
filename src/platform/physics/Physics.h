#pragma once
// Physics queries over the enabled box colliders of the loaded scenes: ray casts with a layer
// mask, and trigger volumes that tell the components of both objects when they start and stop
// overlapping (checked once per frame, after the updates). Each collider's world box is kept and
// computed again only when a transform up its chain or its own box changed, so a frame costs a
// look at each collider plus what moved; while nothing moved, the overlaps stand as they were.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace Quenby::Platform {

class BoxCollider;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    BoxCollider* collider = nullptr;
};

class Physics {
public:
    static constexpr unsigned kAllLayers = 0xFFFFFFFFu;

    // The nearest collider hit within `maxDistance` whose layer is in `layerMask`.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, unsigned layerMask = kAllLayers) const;
    void UpdateTriggers();

private:
    friend class BoxCollider;
    void Add(BoxCollider& collider);
    void Remove(BoxCollider& collider);

    // A collider switched on (it leaves when switched off, so before it goes), with its world box
    // as last computed and what that box was computed from.
    struct Entry {
        Handle<BoxCollider> handle;
        BoxCollider* collider = nullptr;
        Vec3 min, max;
        Vec3 center, size;
        bool isTrigger = false;
        bool computed = false;
        bool moved = false;          // among m_moved, while the pairs are found
        std::uint64_t movedAt = 0;   // the newest ChangedAt of a transform up its chain then
        std::uint32_t sortedAt = 0;  // its place in m_alongX
    };
    // Brings each box up to date; those computed again go to m_moved.
    void Refresh();
    // Sorts the boxes along x: all of them, or the moved ones into their places.
    void SortAlongX(bool whole);
    // The overlapping pairs that concern triggers, into m_pairs: from a sweep of all boxes, or
    // the moved boxes' pairs beside the others' that stand.
    void FindPairs(bool whole);
    bool Overlap(std::uint32_t i, std::uint32_t j) const;

    std::vector<Entry> m_entries;  // in the order they were switched on
    std::vector<std::uint32_t> m_moved;
    // Indices of m_entries by the low x of their boxes.
    std::vector<std::uint32_t> m_alongX;
    // The largest extent along x of a box since the boxes were last sorted whole.
    float m_widest = 0;
    // Pairs of indices of m_entries, the first the lower, in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_pairs;
    bool m_listChanged = false;
    std::vector<std::pair<Handle<BoxCollider>, Handle<BoxCollider>>> m_overlaps;
};

}  // namespace Quenby::Platform
