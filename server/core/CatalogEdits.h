#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QuenbyServer {

// The console's changes to the records of catalog.json (as CatalogWriter hands them over). Each
// checks what it was asked, throwing ApiError (400 for a malformed change, 404 for an id the
// catalog does not have) before it changes anything; the loader checks the result once more.
class CatalogEdits {
public:
    // `change`: {"id", and any of "name", "info", "tags" (texts), "view"}.
    static void Edit(nlohmann::ordered_json& catalog, const nlohmann::ordered_json& change);

    // `order`: {"ids": every content id of the catalog once, in the new order}.
    static void Reorder(nlohmann::ordered_json& catalog, const nlohmann::ordered_json& order);

    // `removal`: {"id"}. Returns the media paths (below media/) of the removed record that no
    // other record uses, for the caller to delete once the catalog is written.
    static std::vector<std::string> Remove(nlohmann::ordered_json& catalog, const nlohmann::ordered_json& removal);
};

}  // namespace QuenbyServer
