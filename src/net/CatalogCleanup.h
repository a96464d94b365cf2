#pragma once
// What the player takes from a catalog of any server before it builds anything from it: a record
// whose id repeats an earlier record's is left out (the first is kept, so a vote never goes out
// under another content's id), and titles and descriptions longer than any card can show are
// cut, with an ellipsis, so that laying them out stays cheap. Each change is logged.

#include <cstddef>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

namespace Quenby {

class CatalogCleanup {
public:
    static constexpr std::size_t kMaxNameLength = 500;    // characters
    static constexpr std::size_t kMaxInfoLength = 10000;  // characters

    CatalogCleanup() = delete;

    // `catalog` with its "contents" cleaned; anything else as it is.
    static nlohmann::ordered_json Cleaned(nlohmann::ordered_json catalog);

    // What the check of repeated ids reads of a record.
    struct Identity {
        long long id = 0;  // 0 when it has none that counts (no integer id, or id 0)
        std::string name;  // the start of its name, as the log names the record
    };
    static Identity IdentityOf(const nlohmann::ordered_json& record);
    // Whether the cleanup would cut nothing of `record`: an object whose texts are short enough.
    // Such a record can be read beforehand, on any thread, and checked by KeepUncut alone.
    static bool CutsNothing(const nlohmann::ordered_json& record);

    // The same cleaning one record at a time, in the catalog's order.
    class Records {
    public:
        // Whether the next record is kept (not when its id repeats an earlier one's); a kept
        // record has its overlong texts cut, and `changed` tells whether any was.
        bool Keep(nlohmann::ordered_json& record, bool& changed);
        // The same for a next record that CutsNothing, by its identity.
        bool KeepUncut(const Identity& identity);

    private:
        std::unordered_map<long long, std::string> m_firstWithId;  // id to the record that has it
        std::size_t m_index = 0;
    };
};

}  // namespace Quenby
