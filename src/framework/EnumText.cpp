#include "framework/EnumText.h"

namespace Quenby::EnumText {

std::string Lookup(std::span<const Entry> table, std::int32_t number) {
    if (number >= 0 && static_cast<std::size_t>(number) < table.size()) return std::string(table[number].name);
    return std::to_string(number);
}

}  // namespace Quenby::EnumText
