#include "catalog/TextFold.h"

namespace Quenby {

namespace {

char32_t LowerOf(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ, not ×
    if (c == 0x178) return 0xFF;                               // Ÿ
    // Latin Extended-A pairs capital/small; from U+0139 to U+0148 and U+0179 to U+017E the
    // capital is the odd one of its pair.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x100 && c <= 0x177 && c != 0x130 && c != 0x138 && c != 0x149) return c % 2 == 0 ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek Α..Ω
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic Ѐ..Џ
    return c;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string TextFold::Lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Every letter folded here is one or two bytes long (up to U+07FF).
        if (byte >= 0xC2 && byte < 0xE0 && i + 1 < text.size() && (text[i + 1] & 0xC0) == 0x80) {
            const char32_t c = (char32_t(byte & 0x1F) << 6) | (text[i + 1] & 0x3F);
            Append(out, LowerOf(c));
            i += 2;
        } else {
            out += byte < 0x80 ? static_cast<char>(LowerOf(byte)) : text[i];
            ++i;
        }
    }
    return out;
}

}  // namespace Quenby
