#pragma once
// When to ask a server again after it failed to answer: the wait doubles from the first up to the
// longest, and each wait is drawn at random between half and all of it, so that many players that
// lost the same server do not come back to it in step. After the last try it gives up.
//
//   RetryBackoff backoff;                       // 2 s, 4 s, ... up to 60 s, 12 tries
//   std::optional<float> wait = backoff.Next(); // seconds before the next try; none: give up

#include <cstdint>
#include <optional>
#include <random>

namespace Quenby {

// The first and longest wait, in seconds, and how many tries there are.
struct RetryPlan {
    float firstSeconds = 2;
    float longestSeconds = 60;
    int tries = 12;
};

class RetryBackoff {
public:
    // `seed` fixes the random draws (tests); by default each back-off draws its own.
    explicit RetryBackoff(RetryPlan plan = {}, std::optional<std::uint32_t> seed = std::nullopt);

    // The wait before the next try, or nothing once every try is spent.
    std::optional<float> Next();
    // Starts over from the first wait with every try available.
    void Restart() { m_tried = 0; }
    int Tried() const { return m_tried; }

private:
    RetryPlan m_plan;
    int m_tried = 0;
    std::mt19937 m_random;
};

}  // namespace Quenby
