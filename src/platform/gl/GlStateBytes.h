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
    const std::size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, std::data(items), size);
}

}  // namespace Quenby::Platform
