#include "playback/GroupPace.h"

#include <algorithm>
#include <cmath>

namespace Quenby {

namespace {
// Weight of each new sample: about a dozen frames' worth of reported positions are averaged, which
// evens out a film's frame steps (a reported position lags by 0 to one frame).
constexpr double kSmoothing = 0.08;
// Speed change per ms of offset: 20 ms ahead plays 2 % slower, 20 ms behind 2 % faster.
constexpr double kGainPerMs = 0.001;
// Speeds are set in steps of this, so the decoder is not told a new one every frame.
constexpr double kSpeedStep = 0.002;
}  // namespace

GroupPace::Advice GroupPace::Next(double offsetMs) {
    if (std::abs(offsetMs) > kJumpMs) {
        Reset();
        return {1, true};
    }
    m_smoothed = m_smoothed ? *m_smoothed + kSmoothing * (offsetMs - *m_smoothed) : offsetMs;
    const double trim = std::clamp(-*m_smoothed * kGainPerMs, -kMaxTrim, kMaxTrim);
    return {1 + std::round(trim / kSpeedStep) * kSpeedStep, false};
}

}  // namespace Quenby
