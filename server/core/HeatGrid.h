#pragma once

#include <cstdint>
#include <vector>

namespace QuenbyServer {

// Where viewers looked, counted in cells of 10° by 10° laid out as the film's equirectangular
// frame: columns from yaw -180° (behind, on the left) through 0° (ahead, the frame's middle) to
// 180°, rows from pitch 90° (straight up, the frame's top) down to -90°. One count is one sample,
// a quarter of a second of one viewer's look.
struct HeatGrid {
    static constexpr int kColumns = 36;
    static constexpr int kRows = 18;

    // The cell (row * kColumns + column) of a direction; yaw is taken modulo 360°, pitch clamped.
    static int CellOf(double yaw, double pitch);

    std::vector<std::int64_t> counts = std::vector<std::int64_t>(kColumns * kRows, 0);

    std::int64_t Max() const;
    std::int64_t Total() const;
};

}  // namespace QuenbyServer
