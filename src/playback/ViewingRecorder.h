#pragma once
// One viewing session of the film being played, for the server's audience analytics: which
// content, when it started, how much of it played (the film's own advance: pauses, stalls and
// seeks not counted), whether it reached the end
// or was left, and, for a film seen around the viewer, where the head pointed (yaw right and pitch
// up, in degrees) four times a second of the film, stamped with the film's position. The session has
// an id of its own; it goes to the outbox in batches every kBatchSeconds of play and once at its
// end, each batch numbering its first sample, so that a batch sent twice is counted once.

#include <cstdint>
#include <string>
#include <vector>

namespace Quenby {

class ViewingOutbox;

class ViewingRecorder {
public:
    static constexpr float kSampleSeconds = 0.25f;
    static constexpr float kBatchSeconds = 5;
    // An advance of the film longer than this in one frame is a seek, not play.
    static constexpr std::int32_t kMaxStepMs = 2000;

    explicit ViewingRecorder(ViewingOutbox& outbox) : m_outbox(outbox) {}

    // A new session of `contentId` (ignored for 0: a film without a catalog record). An open
    // session is ended first, as left.
    void Begin(std::int32_t contentId, bool aroundViewer);
    // A frame of play: the film at `positionMs` of `durationMs`, the head at `yaw`, `pitch`.
    void Played(std::int32_t positionMs, std::int32_t durationMs, float yaw, float pitch);
    // Ends the session: reached the film's end, or left before it.
    void Finish(bool reachedEnd);

    bool Active() const { return m_active; }

private:
    struct Sample {
        float seconds, yaw, pitch;
    };
    void SendBatch(const char* state);

    ViewingOutbox& m_outbox;
    bool m_active = false;
    bool m_aroundViewer = false;
    std::string m_sessionId;
    std::int32_t m_contentId = 0;
    std::int64_t m_startedAt = 0;
    std::int64_t m_durationMs = 0;
    double m_watched = 0;
    std::int32_t m_lastPositionMs = -1;
    float m_sinceSample = 0;
    float m_sinceBatch = 0;
    std::int64_t m_firstSample = 0;
    std::vector<Sample> m_samples;
};

}  // namespace Quenby
