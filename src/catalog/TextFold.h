#pragma once
// Lower case for searching UTF-8 text: ASCII, the accented Latin letters (Latin-1 and Latin
// Extended-A), Greek and Cyrillic capitals, so that "È" finds "è". Other characters, and bytes
// that are not UTF-8, stay as they are.

#include <string>
#include <string_view>

namespace Quenby {

struct TextFold {
    static std::string Lower(std::string_view text);
};

}  // namespace Quenby
