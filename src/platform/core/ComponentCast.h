#pragma once
// `dynamic_cast<T*>` of a component, worked out once per class. Walks of large scenes ask every
// component of every object whether it is a T (a graphic, a mesh renderer, a video player), and a
// failing dynamic cast compares class names up the whole hierarchy. For one most-derived class the
// T inside it always sits at the same distance from its Component part (or there is none), so
// that distance is remembered per class, keyed by the address of the class's type information (a
// class seen under two addresses is merely worked out twice).

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Component.h"

namespace Quenby::Platform {

template <typename T>
T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    constexpr std::ptrdiff_t kNotAT = std::numeric_limits<std::ptrdiff_t>::min();
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotAT;
    };
    // Per thread: components live on the main thread, but nothing here needs a lock that way. A
    // small table by address in front of the map answers the few classes of a walk at once.
    thread_local std::array<Known, 32> recent;
    thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(*component);
    Known& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % recent.size()];
    if (slot.type != type) {
        auto [it, added] = offsets.try_emplace(type, kNotAT);
        if (added)
            if (T* t = dynamic_cast<T*>(component))
                it->second = reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(component);
        slot = {type, it->second};
    }
    return slot.offset == kNotAT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(component) + slot.offset);
}

template <typename T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<T>(const_cast<Component*>(component));
}

}  // namespace Quenby::Platform
