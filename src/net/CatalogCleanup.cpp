/*
 * Drops records with a repeated id from a parsed catalog and shortens overlong names and infos.
 * Cleaned walks "contents" in order through one Records, whose running index and map of first ids
 * judge a record by those before it, so records must be passed once and in catalog order. Keep
 * asks KeepUncut about the id before it cuts, so a record left out is not cut. Lengths count UTF-8
 * characters, not bytes.
 */
#include "net/CatalogCleanup.h"

#include <nlohmann/json.hpp>

#include "util/Utils.h"

namespace Quenby {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kEllipsis = "\u2026";

// A UTF-8 continuation byte has 10 as its top bits: "é" is C3 A9, where C3 & C0 gives C0 (a start)
// and A9 & C0 gives 80 (not one).
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset where the character after the first `count` characters of `text` begins;
// text.size() when it has no more.
std::size_t AfterCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only starting bytes raise `seen`. For "abc" and count 2, a and b bring it to 2 and c
        // returns offset 2.
        if (StartsCharacter(text[at]) && seen++ == count) return at;
    }
    return text.size();
}

std::string Described(const CatalogCleanup::Identity& identity, std::size_t index) {
    return "record #" + std::to_string(index + 1) + " (\"" + identity.name + "\")";
}

// The text of `key` when it is longer than `maxLength` characters, else none.
const std::string* Overlong(const Json& record, const char* key, std::size_t maxLength) {
    auto member = record.find(key);
    if (member == record.end() || !member->is_string()) return nullptr;
    const std::string& text = member->get_ref<const std::string&>();
    return AfterCharacters(text, maxLength) == text.size() ? nullptr : &text;
}

bool Cut(Json& record, const char* key, std::size_t maxLength, const std::string& described) {
    const std::string* text = Overlong(record, key, maxLength);
    if (!text) return false;
    // One character fewer leaves room for the ellipsis: 501 characters become 499 plus one, so a
    // second cleaning finds nothing to cut. The new string is complete before the assignment below
    // replaces what `text` points to.
    std::string cut = text->substr(0, AfterCharacters(*text, maxLength - 1)) + kEllipsis;
    Utils::DebugLog("CatalogCleanup: the \"" + std::string(key) + "\" of " + described + " is longer than " +
                    std::to_string(maxLength) + " characters: cut");
    record[key] = std::move(cut);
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

CatalogCleanup::Identity CatalogCleanup::IdentityOf(const Json& record) {
    Identity identity;
    // Records without an id (older catalogs, id 0) are never the same content.
    const auto id = record.find("id");
    if (id != record.end() && id->is_number_integer()) identity.id = id->get<long long>();
    const auto name = record.find("name");
    if (name != record.end() && name->is_string()) {
        const std::string& text = name->get_ref<const std::string&>();
        identity.name = text.substr(0, AfterCharacters(text, 40));
    }
    return identity;
}

bool CatalogCleanup::CutsNothing(const Json& record) {
    return record.is_object() && !Overlong(record, "name", kMaxNameLength) && !Overlong(record, "info", kMaxInfoLength);
}

bool CatalogCleanup::Records::Keep(Json& record, bool& changed) {
    changed = false;
    if (!record.is_object()) {
        // Counted although not checked, so that the positions logged for later records match the
        // catalog.
        ++m_index;
        return true;
    }
    const Identity identity = IdentityOf(record);
    if (!KeepUncut(identity)) return false;
    // KeepUncut has already advanced m_index, hence the step back to this record's position.
    const std::string described = Described(identity, m_index - 1);
    const bool nameCut = Cut(record, "name", kMaxNameLength, described);
    const bool infoCut = Cut(record, "info", kMaxInfoLength, described);
    changed = nameCut || infoCut;
    return true;
}

bool CatalogCleanup::Records::KeepUncut(const Identity& identity) {
    const std::size_t index = m_index++;
    if (identity.id == 0) return true;
    // emplace leaves an existing entry alone, so the first holder stays: with ids 7, 0, 7 the
    // third record is refused and logged as #3 repeating #1.
    const auto [first, added] = m_firstWithId.emplace(identity.id, Described(identity, index));
    if (added) return true;
    Utils::DebugLog("CatalogCleanup: " + Described(identity, index) + " repeats the id " +
                    std::to_string(first->first) + " of " + first->second + ": left out");
    return false;
}

}  // namespace Quenby
