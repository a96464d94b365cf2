#include "net/CatalogCleanup.h"

#include <nlohmann/json.hpp>

#include "util/Utils.h"

namespace Quenby {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kEllipsis = "\u2026";

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset where the character after the first `count` characters of `text` begins;
// text.size() when it has no more.
std::size_t AfterCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (StartsCharacter(text[at]) && seen++ == count) return at;
    }
    return text.size();
}

std::string Described(const Json& record, std::size_t index) {
    std::string name = record.contains("name") && record["name"].is_string() ? record["name"].get<std::string>() : "";
    return "record #" + std::to_string(index + 1) + " (\"" + name.substr(0, AfterCharacters(name, 40)) + "\")";
}

bool Cut(Json& record, const char* key, std::size_t maxLength, std::size_t index) {
    auto member = record.find(key);
    if (member == record.end() || !member->is_string()) return false;
    const std::string& text = member->get_ref<const std::string&>();
    const std::size_t end = AfterCharacters(text, maxLength);
    if (end == text.size()) return false;
    std::string cut = text.substr(0, AfterCharacters(text, maxLength - 1)) + kEllipsis;
    Utils::DebugLog("CatalogCleanup: the \"" + std::string(key) + "\" of " + Described(record, index) +
                    " is longer than " + std::to_string(maxLength) + " characters: cut");
    *member = std::move(cut);
    return true;
}

}  // namespace

Json CatalogCleanup::Cleaned(Json catalog) {
    if (!catalog.is_object()) return catalog;
    auto contents = catalog.find("contents");
    if (contents == catalog.end() || !contents->is_array()) return catalog;
    Json kept = Json::array();
    Records records;
    for (Json& record : *contents) {
        bool changed = false;
        if (records.Keep(record, changed)) kept.push_back(std::move(record));
    }
    *contents = std::move(kept);
    return catalog;
}

bool CatalogCleanup::Records::Keep(Json& record, bool& changed) {
    const std::size_t index = m_index++;
    changed = false;
    if (!record.is_object()) return true;
    // Records without an id (older catalogs, id 0) are never the same content.
    const auto id = record.find("id");
    if (id != record.end() && id->is_number_integer() && id->get<long long>() != 0) {
        const auto [first, added] = m_firstWithId.emplace(id->get<long long>(), Described(record, index));
        if (!added) {
            Utils::DebugLog("CatalogCleanup: " + Described(record, index) + " repeats the id " +
                            std::to_string(first->first) + " of " + first->second + ": left out");
            return false;
        }
    }
    const bool nameCut = Cut(record, "name", kMaxNameLength, index);
    const bool infoCut = Cut(record, "info", kMaxInfoLength, index);
    changed = nameCut || infoCut;
    return true;
}

}  // namespace Quenby
