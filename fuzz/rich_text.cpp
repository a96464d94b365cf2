// The rich-text parser of text labels: any text, tags or not, becomes runs whose text, joined,
// is the plain text, and no run is empty.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Quenby::Platform::Text label;
    label.text = std::string(reinterpret_cast<const char*>(data), size);
    label.fontSize = 14;
    std::string joined;
    for (const auto& run : label.Runs()) {
        if (run.text.empty()) std::abort();
        joined += run.text;
    }
    if (joined != label.PlainText() || joined.size() > label.text->size()) std::abort();
    return 0;
}
