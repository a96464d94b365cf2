#pragma once
// Head-related responses read from a SOFA file (libmysofa), resampled to the player's rate and
// looked up for the directions a renderer asks for, with each ear's arrival delay put into its
// response; both ears are made from the left ear's measurements, so the head is symmetric. Debian ships a measured set with libmysofa; DefaultFile names it.

#include <array>
#include <filesystem>
#include <vector>

#include "platform/audio/HrirSet.h"

namespace Quenby::Platform {

class SofaHrtf {
public:
    static std::filesystem::path DefaultFile();

    // Throws std::runtime_error naming the file and libmysofa's error when it cannot be read.
    static HrirSet Load(const std::filesystem::path& file, int sampleRate,
                        const std::vector<std::array<float, 3>>& directions);
};

}  // namespace Quenby::Platform
