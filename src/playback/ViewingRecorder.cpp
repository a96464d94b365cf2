#include "playback/ViewingRecorder.h"

#include <cmath>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

#include "net/ViewingOutbox.h"

namespace Quenby {

namespace {

std::string NewSessionId() {
    std::random_device entropy;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t bits = entropy();
        for (int digit = 0; digit < 8; ++digit, bits >>= 4) id += kHex[bits & 0xf];
    }
    return id;
}

// Degrees rounded to a tenth: finer than any look, and short on the wire.
double Tenths(double value) { return std::round(value * 10) / 10; }

}  // namespace

void ViewingRecorder::Begin(std::int32_t contentId, bool aroundViewer) {
    if (m_active) Finish(false);
    if (contentId <= 0) return;
    m_active = true;
    m_aroundViewer = aroundViewer;
    m_sessionId = NewSessionId();
    m_contentId = contentId;
    m_startedAt = static_cast<std::int64_t>(std::time(nullptr));
    m_durationMs = 0;
    m_watched = 0;
    m_lastPositionMs = -1;
    m_sinceSample = kSampleSeconds;  // the first frame of play gives the first sample
    m_sinceBatch = 0;
    m_firstSample = 0;
    m_samples.clear();
}

void ViewingRecorder::Played(std::int32_t positionMs, std::int32_t durationMs, float yaw, float pitch) {
    if (!m_active) return;
    const std::int32_t stepMs = m_lastPositionMs < 0 ? 0 : positionMs - m_lastPositionMs;
    m_lastPositionMs = positionMs;
    if (stepMs < 0 || stepMs > kMaxStepMs) return;
    const float seconds = static_cast<float>(stepMs) / 1000.0f;
    m_watched += seconds;
    if (durationMs > 0) m_durationMs = durationMs;
    m_sinceSample += seconds;
    if (m_aroundViewer && m_sinceSample >= kSampleSeconds) {
        m_sinceSample = std::fmod(m_sinceSample, kSampleSeconds);
        m_samples.push_back({static_cast<float>(positionMs) / 1000.0f, yaw, pitch});
    }
    m_sinceBatch += seconds;
    if (m_sinceBatch >= kBatchSeconds) {
        m_sinceBatch = 0;
        SendBatch("playing");
    }
}

void ViewingRecorder::Finish(bool reachedEnd) {
    if (!m_active) return;
    SendBatch(reachedEnd ? "ended" : "left");
    m_active = false;
}

void ViewingRecorder::SendBatch(const char* state) {
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (const Sample& sample : m_samples)
        samples.push_back(
            {std::round(static_cast<double>(sample.seconds) * 100) / 100, Tenths(sample.yaw), Tenths(sample.pitch)});
    m_outbox.Add({{"session_id", m_sessionId},
                  {"content_id", m_contentId},
                  {"started_at", m_startedAt},
                  {"watched_ms", static_cast<std::int64_t>(m_watched * 1000)},
                  {"duration_ms", m_durationMs},
                  {"state", state},
                  {"first_sample", m_firstSample},
                  {"samples", std::move(samples)}});
    m_firstSample += static_cast<std::int64_t>(m_samples.size());
    m_samples.clear();
}

}  // namespace Quenby
