#include "catalog/ContentLink.h"

#include <charconv>
#include <string>

namespace Quenby {

std::optional<std::int32_t> ContentLink::IdOf(const Platform::DeepLink& link) {
    std::string_view rest = std::string_view(link.url).substr(Platform::DeepLink::kScheme.size());
    if (rest.substr(0, rest.find_first_of("/?#")) != "content") return std::nullopt;
    auto id = link.parameters.find("id");
    if (id == link.parameters.end()) return std::nullopt;
    const std::string& text = id->second;
    std::int32_t contentId = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), contentId);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return contentId;
}

std::optional<std::int32_t> ContentLink::IdOf(std::string_view url) {
    auto link = Platform::DeepLink::Parse(url);
    return link ? IdOf(*link) : std::nullopt;
}

}  // namespace Quenby
