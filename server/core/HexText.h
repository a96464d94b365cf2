#pragma once

#include <span>
#include <string>

namespace QuenbyServer {

// Bytes as lower-case hex digits, two a byte: the console's tokens and stored password hashes.
inline std::string HexText(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

}  // namespace QuenbyServer
