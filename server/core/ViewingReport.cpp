#include "core/ViewingReport.h"

#include <algorithm>
#include <cmath>

#include "core/HeatGrid.h"

namespace QuenbyServer {

const char* ViewingReport::EndName(ViewingEnd end) {
    switch (end) {
        case ViewingEnd::Ended:
            return "ended";
        case ViewingEnd::Left:
            return "left";
        default:
            return "playing";
    }
}

std::map<std::pair<int, int>, std::int64_t> ViewingReport::NewCells(std::int64_t stored) const {
    std::map<std::pair<int, int>, std::int64_t> cells;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (firstSample + static_cast<std::int64_t>(i) < stored) continue;
        const ViewSample& sample = samples[i];
        ++cells[{static_cast<int>(std::floor(sample.seconds)), HeatGrid::CellOf(sample.yaw, sample.pitch)}];
    }
    return cells;
}

std::int64_t ViewingReport::SampleCountAfter(std::int64_t stored) const {
    return std::max(stored, firstSample + static_cast<std::int64_t>(samples.size()));
}

}  // namespace QuenbyServer
