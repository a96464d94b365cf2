#pragma once
// A map from names to values that iterates in insertion order and finds a name by hashing a
// string_view, without allocating. Erased slots are skipped and reclaimed once they outnumber
// the live ones, so pointers returned by Find are valid only until the map next changes.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quenby {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

template <typename V>
class OrderedNameMap {
public:
    V* Find(std::string_view name) {
        auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &*m_slots[it->second].value;
    }
    const V* Find(std::string_view name) const { return const_cast<OrderedNameMap*>(this)->Find(name); }

    // Adds `name` at the end, or replaces its value in place when it is present.
    V& Put(std::string_view name, V value) {
        if (V* present = Find(name)) return *present = std::move(value);
        m_index.emplace(std::string(name), m_slots.size());
        return *m_slots.emplace_back(Slot{std::string(name), std::move(value)}).value;
    }

    bool Erase(std::string_view name) {
        auto it = m_index.find(name);
        if (it == m_index.end()) return false;
        m_slots[it->second].value.reset();
        m_index.erase(it);
        if (m_slots.size() > 8 && m_slots.size() > 2 * m_index.size()) Compact();
        return true;
    }

    void Clear() {
        m_slots.clear();
        m_index.clear();
    }

    std::size_t Size() const { return m_index.size(); }
    bool Empty() const { return m_index.empty(); }

    // Calls visit(name, value) for every entry, in insertion order. `visit` must not change the map.
    template <typename F>
    void ForEach(F&& visit) const {
        for (const Slot& slot : m_slots)
            if (slot.value) visit(std::string_view(slot.name), *slot.value);
    }
    template <typename F>
    void ForEach(F&& visit) {
        for (Slot& slot : m_slots)
            if (slot.value) visit(std::string_view(slot.name), *slot.value);
    }

private:
    struct Slot {
        std::string name;
        std::optional<V> value;
    };

    void Compact() {
        std::erase_if(m_slots, [](const Slot& slot) { return !slot.value; });
        for (std::size_t i = 0; i < m_slots.size(); ++i) m_index.find(std::string_view(m_slots[i].name))->second = i;
    }

    std::vector<Slot> m_slots;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_index;
};

}  // namespace Quenby
