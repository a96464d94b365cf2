#pragma once
// Viewing reports on their way to the content server. Each batch is kept in the file
// "viewing.json" of the local data folder (rewritten atomically) from the moment it is added until
// the server has stored it, so a player that is offline, or quits before the answer, sends it
// later; the server counts a batch sent twice once (sessions and samples are numbered).
//
// Sending: while the player is online with a device id, one call at a time of up to
// kBatchesPerCall batches to POST /ws/device/ID/viewing. Batches the server stored, or refused
// outright (a 4xx answer: sending them again cannot help), leave the file; after any other failure
// the same batches are tried again kRetrySeconds later. Main thread only.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Quenby::Platform {
class WebRequest;
}

namespace Quenby {

class ViewingOutbox {
public:
    static constexpr const char* kFileName = "viewing.json";
    // Beyond this many kept batches the oldest go (about three hours of viewing at one a 5 s).
    static constexpr std::size_t kMaxKept = 2000;
    static constexpr std::size_t kBatchesPerCall = 16;
    static constexpr float kRetrySeconds = 15;

    // Reads the batches kept in `folder` (an unreadable file is logged and started afresh).
    explicit ViewingOutbox(std::filesystem::path folder);
    ~ViewingOutbox();

    void Add(const nlohmann::ordered_json& batch);
    // Starts a call when one is due, takes the answer of the one under way; every frame.
    void Pump(float deltaTime);

    std::size_t Pending() const { return m_batches.size(); }
    bool Sending() const { return m_call != nullptr; }

private:
    void Save() const;
    void Send();
    void Landed();

    std::filesystem::path m_file;
    std::vector<std::string> m_batches;  // each batch's JSON text, oldest first
    std::unique_ptr<Platform::WebRequest> m_call;
    std::size_t m_inCall = 0;  // the first m_inCall batches are in the call under way
    float m_wait = 0;
};

}  // namespace Quenby
