#include "platform/ui/Text.h"

#include <charconv>
#include <string_view>

namespace Quenby::Platform {

namespace {
// "<size=N>" at `pos`: its length and N.
bool OpeningSizeTag(std::string_view s, std::size_t pos, std::size_t& length, int& size) {
    constexpr std::string_view kOpen = "<size=";
    if (s.substr(pos, kOpen.size()) != kOpen) return false;
    std::size_t close = s.find('>', pos);
    if (close == std::string_view::npos) return false;
    std::string_view number = s.substr(pos + kOpen.size(), close - pos - kOpen.size());
    int value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty() || value <= 0) return false;
    length = close + 1 - pos;
    size = value;
    return true;
}
constexpr std::string_view kClose = "</size>";
}  // namespace

std::vector<TextRun> Text::Runs() const {
    if (!richText) return text->empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{text, fontSize}};
    std::vector<TextRun> runs;
    std::vector<int> sizes{fontSize};
    std::string current;
    auto flush = [&] {
        if (!current.empty()) runs.push_back({std::move(current), sizes.back()});
        current.clear();
    };
    std::string_view s = text.Get();
    for (std::size_t i = 0; i < s.size();) {
        std::size_t length = 0;
        int size = 0;
        if (OpeningSizeTag(s, i, length, size)) {
            flush();
            sizes.push_back(size);
            i += length;
        } else if (sizes.size() > 1 && s.substr(i, kClose.size()) == kClose) {
            flush();
            sizes.pop_back();
            i += kClose.size();
        } else {
            current += s[i++];
        }
    }
    flush();
    // Neighbouring runs of one size (a tag of the surrounding size) read as one.
    std::vector<TextRun> merged;
    for (auto& run : runs) {
        if (!merged.empty() && merged.back().size == run.size)
            merged.back().text += run.text;
        else
            merged.push_back(std::move(run));
    }
    return merged;
}

std::string Text::PlainText() const {
    std::string plain;
    for (const auto& run : Runs()) plain += run.text;
    return plain;
}

}  // namespace Quenby::Platform
