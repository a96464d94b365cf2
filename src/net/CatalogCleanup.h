#pragma once
// What the player takes from a catalog of any server before it builds anything from it: a record
// whose id repeats an earlier record's is left out (the first is kept, so a vote never goes out
// under another content's id), and titles and descriptions longer than any card can show are
// cut, with an ellipsis, so that laying them out stays cheap. Each change is logged.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace Quenby {

class CatalogCleanup {
public:
    static constexpr std::size_t kMaxNameLength = 500;    // characters
    static constexpr std::size_t kMaxInfoLength = 10000;  // characters

    CatalogCleanup() = delete;

    // `catalog` with its "contents" cleaned; anything else as it is.
    static nlohmann::ordered_json Cleaned(nlohmann::ordered_json catalog);
};

}  // namespace Quenby
