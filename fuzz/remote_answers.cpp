// Every reader of a server answer (registration, own votes, the catalog's "data" and its cleanup,
// a vote's reply) on any JSON text: each reads its members or throws std::runtime_error, never
// anything else.

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "FuzzLog.h"
#include "net/CatalogCleanup.h"
#include "net/RemoteApi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = Quenby::Fuzzing::QuietLog();
    (void)quiet;
    const auto answer = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded()) return 0;
    try {
        Quenby::RemoteApi::ReadDeviceId(answer);
    } catch (const std::runtime_error&) {}
    try {
        std::map<std::int32_t, float> ratings;
        Quenby::RemoteApi::ReadMyRatings(answer, ratings);
    } catch (const std::runtime_error&) {}
    try {
        nlohmann::ordered_json summary;
        Quenby::RemoteApi::ReadVote(answer, summary);
    } catch (const std::runtime_error&) {}
    Quenby::CatalogCleanup::Cleaned(Quenby::RemoteApi::ReadData(answer));
    Quenby::CatalogCleanup::Cleaned(answer);
    return 0;
}
