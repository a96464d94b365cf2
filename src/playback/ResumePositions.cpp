#include "playback/ResumePositions.h"

#include <algorithm>
#include <climits>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/services/AtomicFile.h"
#include "util/Utils.h"

namespace Quenby {

namespace {

nlohmann::json Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    nlohmann::json positions = nlohmann::json::parse(in, nullptr, false);
    if (positions.is_object()) return positions;
    Utils::DebugLog("ResumePositions: " + file.string() + " is not a JSON object; starting afresh");
    return nlohmann::json::object();
}

}  // namespace

ResumePositions::ResumePositions(std::filesystem::path folder) {
    if (!folder.empty()) m_file = std::move(folder) / kFileName;
}

std::int32_t ResumePositions::Find(std::int32_t contentId) const {
    if (contentId == 0 || m_file.empty()) return 0;
    nlohmann::json positions = Read(m_file);
    auto found = positions.find(std::to_string(contentId));
    if (found == positions.end() || !found->is_number_integer()) return 0;
    return std::max<std::int64_t>(0, std::min<std::int64_t>(found->get<std::int64_t>(), INT32_MAX));
}

void ResumePositions::Stopped(std::int32_t contentId, std::int32_t positionMs, std::int32_t durationMs) const {
    bool interrupted = durationMs > 0 && positionMs > 0 && positionMs < durationMs - kMinRemainingMs;
    Store(contentId, interrupted ? positionMs : 0);
}

void ResumePositions::BrokeOff(std::int32_t contentId, std::int32_t positionMs) const {
    Store(contentId, std::max(positionMs, 0));
}

void ResumePositions::Forget(std::int32_t contentId) const { Store(contentId, 0); }

void ResumePositions::Store(std::int32_t contentId, std::int32_t positionMs) const {
    if (contentId == 0 || m_file.empty()) return;
    nlohmann::json positions = Read(m_file);
    std::string key = std::to_string(contentId);
    if (positionMs > 0)
        positions[key] = positionMs;
    else if (!positions.contains(key))
        return;
    else
        positions.erase(key);
    Platform::AtomicFile::Write(m_file, positions.dump());
}

}  // namespace Quenby
