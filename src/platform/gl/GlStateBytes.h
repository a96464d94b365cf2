#pragma once
// The bytes of plain drawing records (floats, integers, no padding), appended to a buffer so that
// two frames' gathered pictures can be compared with one memory compare.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Quenby::Platform {

template <typename Range>
void AppendBytes(std::vector<std::byte>& out, const Range& items) {
    using Item = std::remove_cvref_t<decltype(*std::data(items))>;
    static_assert(std::is_trivially_copyable_v<Item>, "only plain records can be compared as bytes");
    const std::size_t size = std::size(items) * sizeof(Item);
    if (size == 0) return;
    const auto* bytes = reinterpret_cast<const std::byte*>(std::data(items));
    out.insert(out.end(), bytes, bytes + size);
}

// Whether two gathered pictures are the same bytes; one memory compare (the element-wise compare of
// std::byte vectors is a loop a byte at a time).
inline bool SameBytes(const std::vector<std::byte>& a, const std::vector<std::byte>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace Quenby::Platform
