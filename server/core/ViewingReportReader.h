#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ViewingReport.h"

namespace QuenbyServer {

// Reads the request object of a viewing report, {"sessions": [batch, …]}, each batch
// {"session_id": 32 lowercase hex digits, "content_id", "started_at" (Unix seconds), "watched_ms",
// "duration_ms", "state": "playing" | "ended" | "left", "first_sample", "samples": [[seconds, yaw,
// pitch], …]}. It comes from a client: every member is checked for its type and range, and the
// sizes are bounded; anything else throws ApiError 400 naming the member.
class ViewingReportReader {
public:
    static constexpr std::size_t kMaxBatches = 64;
    static constexpr std::size_t kMaxSamples = 2400;  // ten minutes at four a second
    static constexpr std::int64_t kMaxMs = 24LL * 3600 * 1000;

    static std::vector<ViewingReport> Read(const nlohmann::json& object);
};

}  // namespace QuenbyServer
