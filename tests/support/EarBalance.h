#pragma once
// The balance of interleaved stereo sound (left, right, left, …): the left ear's energy over the
// right ear's, in dB, for the tests and benchmarks of the film sound.

#include <cmath>
#include <cstddef>
#include <vector>

namespace Quenby::Testing {

inline double LeftOverRightDb(const std::vector<float>& stereo) {
    double l = 1e-20, r = 1e-20;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        l += double(stereo[i]) * stereo[i];
        r += double(stereo[i + 1]) * stereo[i + 1];
    }
    return 10 * std::log10(l / r);
}

}  // namespace Quenby::Testing
