#include "catalog/CatalogIntake.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "catalog/CatalogManagerNoVR.h"
#include "platform/core/ChunkedWork.h"

namespace Quenby {

namespace {

using Json = nlohmann::ordered_json;

// A record read ahead, on a worker thread: ready when nothing is left but the check of its id.
struct ReadAhead {
    std::exception_ptr failure;  // its text is not JSON
    bool ready = false;
    CatalogCleanup::Identity identity;  // ready: what the check of its id reads
    CatalogRecord row;                  // ready: its text and what its row reads
    Json value;                         // not ready: the parsed record, taken in order

    void Read(std::string_view text) noexcept {
        try {
            value = Json::parse(text);
        } catch (...) {
            // Met by the caller in the catalog's order, as a parse there would have thrown it.
            failure = std::current_exception();
            return;
        }
        try {
            if (!CatalogCleanup::CutsNothing(value)) return;
            CatalogManagerNoVR::ReadRowOf(row, value, "content record");
            row.read = true;
            row.text = text;
            identity = CatalogCleanup::IdentityOf(value);
            value = nullptr;
            ready = true;
        } catch (...) {
            // Read again in order, where the failure is logged.
            row = {};
        }
    }
};

}  // namespace

CatalogIntake::CatalogIntake(std::size_t expected) { m_kept.reserve(expected); }

void CatalogIntake::Keep(Json record) { Keep(std::move(record), {}); }

void CatalogIntake::KeepTexts(const std::vector<std::string_view>& texts) {
    std::vector<ReadAhead> ahead(texts.size());
    Platform::ChunkedWork work(texts.size(), [&](std::size_t i) { ahead[i].Read(texts[i]); });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        work.WaitFor(i);
        ReadAhead& record = ahead[i];
        if (record.failure) std::rethrow_exception(record.failure);
        if (!record.ready)
            Keep(std::move(record.value), texts[i]);
        else if (m_cleanup.KeepUncut(record.identity))
            m_kept.push_back(std::move(record.row));
    }
}

void CatalogIntake::Keep(Json record, std::string_view text) {
    bool changed = false;
    if (!m_cleanup.Keep(record, changed)) return;
    CatalogRecord& kept = m_kept.emplace_back();
    kept.text = changed || text.empty() ? record.dump() : std::string(text);
    CatalogManagerNoVR::ReadRow(kept, record, m_kept.size());
}

}  // namespace Quenby
