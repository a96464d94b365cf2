#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QuenbyServer {

// Where the head pointed at one moment of a film: seconds into the film, yaw in degrees (0 ahead,
// positive to the right) and pitch in degrees (positive up).
struct ViewSample {
    double seconds = 0;
    double yaw = 0;
    double pitch = 0;
};

// How a viewing session stands: still playing, played to the end, or left before it.
enum class ViewingEnd { Playing, Ended, Left };

// One batch of a player's viewing session, as checked from its report. A player sends a session
// in several batches and may send one again (after being offline): `firstSample` numbers the
// batch's first sample within the session, so that samples already stored are not counted twice.
struct ViewingReport {
    std::string sessionId;
    int contentId = 0;
    std::int64_t startedAt = 0;   // Unix time, seconds
    std::int64_t watchedMs = 0;   // time played so far
    std::int64_t durationMs = 0;  // the film's length, 0 when unknown
    ViewingEnd end = ViewingEnd::Playing;
    std::int64_t firstSample = 0;
    std::vector<ViewSample> samples;

    // The stored name of `end`.
    static const char* EndName(ViewingEnd end);

    // The samples numbered from `stored` on (those not stored yet), counted by (second of the
    // film, heat grid cell).
    std::map<std::pair<int, int>, std::int64_t> NewCells(std::int64_t stored) const;
    // The number of samples of the session once this batch is stored.
    std::int64_t SampleCountAfter(std::int64_t stored) const;
};

}  // namespace QuenbyServer
