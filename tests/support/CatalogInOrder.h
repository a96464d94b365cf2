#pragma once
// The phone's catalog records taken in by one thread, one record after the other, as the phone
// did before it read them ahead: the reference the read-ahead is held to by its test and its fuzz
// target.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalog/CatalogManagerNoVR.h"
#include "net/CatalogCleanup.h"
#include "state/CatalogRecord.h"

namespace Quenby::Testing {

// The records kept of `texts` (throws what parsing a text that is not JSON throws), into `kept`.
inline void KeepInOrder(const std::vector<std::string_view>& texts, std::vector<CatalogRecord>& kept) {
    CatalogCleanup::Records cleanup;
    for (std::string_view text : texts) {
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(text);
        bool changed = false;
        if (!cleanup.Keep(record, changed)) continue;
        CatalogRecord& k = kept.emplace_back();
        k.text = changed ? record.dump() : std::string(text);
        CatalogManagerNoVR::ReadRow(k, record, kept.size());
    }
}

// Every member of each record kept, one line each, for comparing two ways of keeping them.
inline std::vector<std::string> Described(const std::vector<CatalogRecord>& kept) {
    std::vector<std::string> out;
    for (const CatalogRecord& k : kept) {
        std::string tags;
        for (const std::string& t : k.tags) tags += t + ",";
        out.push_back(k.text + " | read " + std::to_string(k.read) + " highlights " + std::to_string(k.highlights) +
                      " listed " + std::to_string(k.listed) + " id " + std::to_string(k.id) + " name " + k.name +
                      " tags " + tags);
    }
    return out;
}

}  // namespace Quenby::Testing
