#include <algorithm>
#include <cmath>
#include <string>

#include "util/Utils.h"

namespace Quenby {

namespace {

// The characters a stored file name may not hold: the file system's (NUL and "/") and the fixed
// group \|!"$%&/()='?^[]*{} of ASCII ...
bool IsReplacedAscii(char c) {
    static constexpr char kAscii[] = "\0/\\|!\"$%&()='?^[]*{}";
    return std::string_view(kAscii, sizeof kAscii - 1).find(c) != std::string_view::npos;
}
// ... and the pound, degree and section signs, U+00A3, U+00B0 and U+00A7 (0xC2 then 0xA3, 0xB0
// or 0xA7 in UTF-8).
bool IsReplacedLatin1(unsigned char second) { return second == 0xA3 || second == 0xB0 || second == 0xA7; }

std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() == 1 ? "0" + text : text;
}

}  // namespace

std::string Utils::GetSafeFilename(std::string_view fileName) {
    DebugLog("GetSafeFileName: " + std::string(fileName));
    std::string safe;
    safe.reserve(fileName.size());
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        if (IsReplacedAscii(fileName[i])) {
            safe += '_';
        } else if (static_cast<unsigned char>(fileName[i]) == 0xC2 && i + 1 < fileName.size() &&
                   IsReplacedLatin1(static_cast<unsigned char>(fileName[i + 1]))) {
            safe += '_';
            ++i;
        } else {
            safe += fileName[i];
        }
    }
    return safe;
}

std::string Utils::MakeUrlSure(std::string_view url) {
    if (url.starts_with("http:")) return "https:" + std::string(url.substr(5));
    return std::string(url);
}

std::string Utils::FormatTime(float tm, bool, bool) {
    // A player may report an unknown duration as NaN or infinity.
    if (!std::isfinite(tm)) return "--";
    // Beyond this the hours would not fit the integer they are counted in.
    constexpr float kLongest = 3600.0f * 2.0e9f;
    tm = std::clamp(tm, -kLongest, kLongest);
    std::string h = TwoDigits(static_cast<int>(tm / 3600.0f));
    std::string m = TwoDigits(static_cast<int>(std::fmod(tm, 3600.0f) / 60.0f));
    std::string s = TwoDigits(static_cast<int>(std::fmod(tm, 60.0f)));
    if (h != "00") return h + ":" + m + ":" + s;
    if (m != "00") return m + ":" + s;
    return s;
}

std::string Utils::FormatLength(float seconds) {
    // A week in seconds: far longer than any film, well within the integer.
    constexpr float kLongest = 7 * 24 * 3600.0f;
    if (!std::isfinite(seconds) || seconds <= 0) return "";
    const long total = std::lround(std::min(seconds, kLongest));
    const long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
    const std::string tail = TwoDigits(static_cast<int>(rest));
    if (hours > 0) return std::to_string(hours) + ":" + TwoDigits(static_cast<int>(minutes)) + ":" + tail;
    return std::to_string(minutes) + ":" + tail;
}

}  // namespace Quenby
