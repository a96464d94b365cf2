#pragma once

#include <cstdint>
#include <vector>

#include "core/HeatGrid.h"

namespace QuenbyServer {

// What the console shows of one film's audience: plays (one per viewing session), the mean share
// of the film a play watched, the completion curve (for 0%, 10%, … 100%: the share of plays that
// watched at least that much) and where viewers looked within a range of the film's seconds.
struct FilmViewing {
    static constexpr int kCurvePoints = 11;

    std::int64_t plays = 0;
    double meanWatchedShare = 0;
    std::vector<double> completion = std::vector<double>(kCurvePoints, 0.0);
    HeatGrid heat;

    // Adds one play that watched `watchedMs` of a film `durationMs` long (a play of a film of
    // unknown length counts as fully watched when it watched anything).
    void AddPlay(std::int64_t watchedMs, std::int64_t durationMs);
    // Turns the counts AddPlay gathered into shares; call once, after the last AddPlay.
    void Finish();

private:
    double m_shareSum = 0;
};

// Plays of one content and the time they watched, for the catalog's most watched.
struct PlayTotals {
    std::int64_t plays = 0;
    std::int64_t watchedMs = 0;
};

}  // namespace QuenbyServer
