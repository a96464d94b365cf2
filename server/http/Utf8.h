#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QuenbyServer {

// UTF-8 checks for text that comes from outside: request addresses, form values, log lines.
class Utf8 {
public:
    // True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points beyond
    // U+10FFFF).
    static bool IsValid(std::string_view text);

    // At most `maxBytes` of `text`, cut before a character rather than inside one.
    static std::string Truncated(std::string_view text, std::size_t maxBytes);

    // The characters of well-formed `text`: the bytes that begin one.
    static std::size_t Length(std::string_view text);
};

}  // namespace QuenbyServer
