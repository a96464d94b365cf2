#pragma once
// A pending deep-link request: whether a content is to be opened, and which.

#include <cstdint>

namespace Quenby {

struct DeepLinkData {
    bool toExecute = false;
    std::int32_t contentId = -1;
};

}  // namespace Quenby
