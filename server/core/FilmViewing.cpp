#include "core/FilmViewing.h"

#include <algorithm>

namespace QuenbyServer {

void FilmViewing::AddPlay(std::int64_t watchedMs, std::int64_t durationMs) {
    double share =
        durationMs > 0 ? static_cast<double>(watchedMs) / static_cast<double>(durationMs) : (watchedMs > 0 ? 1.0 : 0.0);
    share = std::clamp(share, 0.0, 1.0);
    ++plays;
    m_shareSum += share;
    // Within a second's rounding of the mark counts as reaching it: a film played to its end
    // reports its last frame, not its duration.
    const double slack = durationMs > 0 ? std::min(0.05, 1000.0 / static_cast<double>(durationMs)) : 0.0;
    for (int point = 0; point < kCurvePoints; ++point) {
        if (share + slack >= static_cast<double>(point) / (kCurvePoints - 1)) completion[point] += 1;
    }
}

void FilmViewing::Finish() {
    if (plays == 0) return;
    meanWatchedShare = m_shareSum / static_cast<double>(plays);
    for (double& point : completion) point /= static_cast<double>(plays);
}

}  // namespace QuenbyServer
