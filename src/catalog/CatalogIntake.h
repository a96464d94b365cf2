#pragma once
// The phone's catalog records taken in, in the catalog's order: each one cleaned
// (CatalogCleanup), its list row read (CatalogManagerNoVR::ReadRow) and kept as its own text.
// Records that arrive as texts are parsed, checked and their rows read ahead on worker threads;
// only the check of repeated ids is left for the catalog's order. A record that needs more (a
// text to cut, a row that fails) is taken the whole way in order, so the records kept and every
// line logged are those of one thread reading the catalog from its start.

#include <cstddef>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "net/CatalogCleanup.h"
#include "state/CatalogRecord.h"

namespace Quenby {

class CatalogIntake {
public:
    // Room for `expected` records.
    explicit CatalogIntake(std::size_t expected);

    // The next record, parsed already.
    void Keep(nlohmann::ordered_json record);
    // The next records, from their texts. Throws what parsing the first text that is not JSON
    // threw, with the records before it kept.
    void KeepTexts(const std::vector<std::string_view>& texts);

    // The records kept, moved out.
    std::vector<CatalogRecord> TakeKept() { return std::move(m_kept); }

private:
    // `text` is the record's own text, kept unless the cleanup changed it; empty: none.
    void Keep(nlohmann::ordered_json record, std::string_view text);

    CatalogCleanup::Records m_cleanup;
    std::vector<CatalogRecord> m_kept;
};

}  // namespace Quenby
