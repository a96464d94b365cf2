#pragma once
// The links that open a content: "quenby://content?id=N", N a content id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/services/DeepLink.h"

namespace Quenby {

struct ContentLink {
    // The content id of `link`, or none when it is not a content link with a whole-number id.
    static std::optional<std::int32_t> IdOf(const Platform::DeepLink& link);
    // The same for a link's text; none also when the text is no link of this application.
    static std::optional<std::int32_t> IdOf(std::string_view url);
};

}  // namespace Quenby
