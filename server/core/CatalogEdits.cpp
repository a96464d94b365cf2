#include "core/CatalogEdits.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/ApiError.h"
#include "core/ViewType.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::ordered_json;

int IdOf(const Json& value) {
    if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 2147483647) {
        throw ApiError(400, "\"id\" must be a content id, a whole number from 1 to 2147483647");
    }
    return value.get<int>();
}

Json::iterator ContentWithId(Json& catalog, const Json& change) {
    if (!change.is_object() || !change.contains("id")) {
        throw ApiError(400, "the change must be a JSON object with the content's \"id\"");
    }
    const int id = IdOf(change["id"]);
    Json& contents = catalog["contents"];
    const auto found =
        std::find_if(contents.begin(), contents.end(), [id](const Json& content) { return content["id"] == id; });
    if (found == contents.end()) {
        throw ApiError(404, "the catalog has no content " + std::to_string(id));
    }
    return found;
}

const Json* TextMember(const Json& change, const char* key) {
    if (!change.contains(key)) {
        return nullptr;
    }
    if (!change[key].is_string()) {
        throw ApiError(400, std::string("\"") + key + "\" must be a text");
    }
    return &change[key];
}

}  // namespace

void CatalogEdits::Edit(Json& catalog, const Json& change) {
    Json& content = *ContentWithId(catalog, change);
    static const std::set<std::string> kKeys{"id", "name", "info", "tags", "view"};
    for (const auto& [key, value] : change.items()) {
        if (!kKeys.contains(key)) {
            throw ApiError(400, "\"" + key + "\" cannot be changed in the console (only name, info, tags, view)");
        }
    }
    Json edited = content;
    if (const Json* name = TextMember(change, "name")) {
        if (name->get<std::string>().find_first_not_of(" \t") == std::string::npos) {
            throw ApiError(400, "\"name\" must not be empty");
        }
        edited["name"] = *name;
    }
    if (const Json* info = TextMember(change, "info")) {
        edited["info"] = *info;
    }
    if (change.contains("view")) {
        const Json* view = TextMember(change, "view");
        if (!ViewTypeFromString(view->get<std::string>())) {
            throw ApiError(400, "\"view\" must be one of " + ViewTypeNames(", "));
        }
        edited["view"] = *view;
    }
    if (change.contains("tags")) {
        const Json& tags = change["tags"];
        if (!tags.is_array() || !std::all_of(tags.begin(), tags.end(), [](const Json& tag) {
                return tag.is_string() && !tag.get<std::string>().empty() &&
                       tag.get<std::string>().find_first_of(" ,") == std::string::npos;
            })) {
            throw ApiError(400, "\"tags\" must be an array of texts without spaces or commas");
        }
        edited["tags"] = tags;
    }
    content = std::move(edited);
}

void CatalogEdits::Reorder(Json& catalog, const Json& order) {
    if (!order.is_object() || !order.contains("ids") || !order["ids"].is_array()) {
        throw ApiError(400, "the new order must be a JSON object with \"ids\", an array of content ids");
    }
    Json& contents = catalog["contents"];
    Json reordered = Json::array();
    std::set<int> taken;
    for (const Json& value : order["ids"]) {
        const int id = IdOf(value);
        const auto found =
            std::find_if(contents.begin(), contents.end(), [id](const Json& content) { return content["id"] == id; });
        if (found == contents.end()) {
            throw ApiError(404, "the catalog has no content " + std::to_string(id));
        }
        if (!taken.insert(id).second) {
            throw ApiError(400, "the new order names content " + std::to_string(id) + " twice");
        }
        reordered.push_back(*found);
    }
    if (reordered.size() != contents.size()) {
        throw ApiError(400, "the new order names " + std::to_string(reordered.size()) + " of the " +
                                std::to_string(contents.size()) + " contents; it must name each once");
    }
    contents = std::move(reordered);
}

std::vector<std::string> CatalogEdits::Remove(Json& catalog, const Json& removal) {
    const auto found = ContentWithId(catalog, removal);
    const Json removed = *found;
    Json& contents = catalog["contents"];
    contents.erase(found);
    std::vector<std::string> unused;
    for (const char* key : {"media", "thumbnail"}) {
        if (!removed.contains(key) || !removed[key].is_string()) {
            continue;
        }
        const std::string path = removed[key];
        const bool used = std::any_of(contents.begin(), contents.end(), [&path](const Json& content) {
            return content.value("media", "") == path || content.value("thumbnail", "") == path;
        });
        if (!used && std::find(unused.begin(), unused.end(), path) == unused.end()) {
            unused.push_back(path);
        }
    }
    return unused;
}

}  // namespace QuenbyServer
