#pragma once
// Keeps a film in step with its group by small changes of its rate: from the film's offset from the
// group's position (player position minus group target, in ms, taken every frame; positive: ahead)
// it smooths out the frame steps of the reported position and sets the speed so that the offset
// closes in about a second, by at most kMaxTrim. Only an offset beyond kJumpMs is mended by a seek.

#include <optional>

namespace Quenby {

class GroupPace {
public:
    static constexpr double kJumpMs = 1000;
    static constexpr double kMaxTrim = 0.05;

    struct Advice {
        double speed = 1;
        bool seek = false;  // jump to the group's position (speed stays 1)
    };

    Advice Next(double offsetMs);
    // Forgets the smoothed offset (after a seek, a pause or a new film).
    void Reset() { m_smoothed.reset(); }
    // The smoothed offset in ms; 0 before the first sample.
    double Offset() const { return m_smoothed.value_or(0); }

private:
    std::optional<double> m_smoothed;
};

}  // namespace Quenby
