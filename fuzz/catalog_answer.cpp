// A contents answer cut into its records means what the whole text means: when cut, the whole
// text parses exactly when the rest and every record do, and put back together they are the
// whole text's value. Anything else aborts, for libFuzzer to report.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzLog.h"
#include "net/CatalogAnswer.h"
#include "platform/core/JsonText.h"

namespace {

using Json = nlohmann::ordered_json;

// The text's value, or a discarded value when it is not JSON within the nesting limit.
Json Parsed(std::string_view text) {
    try {
        return Quenby::Platform::JsonText::ParseOrdered(text, "fuzz input");
    } catch (const std::exception&) {
        return Json(Json::value_t::discarded);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = Quenby::Fuzzing::QuietLog();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Quenby::CatalogAnswer answer = Quenby::CatalogAnswer::Cut(text);
    if (!answer.cut) {
        if (answer.rest != text || !answer.records.empty()) std::abort();
        return 0;
    }
    const Json whole = Parsed(text);
    Json together = Parsed(answer.rest);
    bool parts = !together.is_discarded() && together.is_object() && together.contains("data") &&
                 together["data"].is_object() && together["data"].contains("contents") &&
                 together["data"]["contents"] == Json::array();
    for (std::string_view record : answer.records) {
        if (!parts) break;
        const Json value = Parsed(record);
        parts = !value.is_discarded();
        if (parts) together["data"]["contents"].push_back(value);
    }
    if (parts != !whole.is_discarded()) std::abort();
    if (parts && together != whole) std::abort();
    return 0;
}
