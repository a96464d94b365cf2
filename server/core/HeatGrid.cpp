/*
 * Maps a look direction to its cell and sums up the counts.
 */
#include "core/HeatGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace QuenbyServer {

int HeatGrid::CellOf(double yaw, double pitch) {
    double turned = std::fmod(yaw + 180.0, 360.0);
    // fmod keeps the sign: yaw -190 gives -10, then 350, column 35.
    if (turned < 0) turned += 360.0;
    const int column = std::clamp(static_cast<int>(turned / 10.0), 0, kColumns - 1);
    // The clamp puts pitch -90, which works out as row 18, into the last row, 17.
    const int row = std::clamp(static_cast<int>((90.0 - pitch) / 10.0), 0, kRows - 1);
    return row * kColumns + column;
}

std::int64_t HeatGrid::Max() const { return *std::max_element(counts.begin(), counts.end()); }

std::int64_t HeatGrid::Total() const { return std::accumulate(counts.begin(), counts.end(), std::int64_t{0}); }

}  // namespace QuenbyServer
