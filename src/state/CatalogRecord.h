#pragma once
// A catalog record as the phone keeps it: its JSON text, parsed again only when its item is made,
// and what its list row reads from it, read once as the catalog arrives.

#include <cstdint>
#include <string>
#include <vector>

namespace Quenby {

struct CatalogRecord {
    std::string text;
    // Whether the members below were read without a failure; a record that failed is read again
    // from its text when the list is built, which then fails as it always did.
    bool read = false;
    bool highlights = false;  // tagged "#highlights"
    bool listed = false;      // none of the tags that keep a record off the list
    std::int32_t id = 0;
    std::string name;
    std::vector<std::string> tags;
};

}  // namespace Quenby
