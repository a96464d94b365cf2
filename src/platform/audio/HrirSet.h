#pragma once
// Head-related impulse responses for a set of directions around the listener: what a sound from
// each direction becomes at the left and the right ear. Directions are unit vectors in the
// listener's frame (x to the front, y to the left, z up); the ears' arrival delays are already in
// the responses.

#include <array>
#include <vector>

namespace Quenby::Platform {

struct Hrir {
    std::array<float, 3> direction;
    std::vector<float> left;
    std::vector<float> right;
};

struct HrirSet {
    int sampleRate = 0;
    std::vector<Hrir> responses;  // all of the same length
};

}  // namespace Quenby::Platform
