#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/HeatGrid.h"
#include "core/ViewType.h"

namespace QuenbyServer {

// The picture of where viewers looked: the film's frame at a moment, turned by ffmpeg's v360 into
// a 360° equirectangular frame of kWidth x kHeight (the left eye of a stereo film; a 180° film's
// back half black), with the heat grid's counts laid over it from transparent through blue and
// yellow to red, the most looked-at cell the reddest; as a PNG. Any thread may call.
class HeatmapPicture {
public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 360;

    // The frame of `film` (a path the media library checked) at `atSecond`, as RGB bytes; none
    // when ffmpeg cannot make it (the heat is then drawn over a dark ground).
    static std::optional<std::string> Frame(const std::filesystem::path& film, ViewType view, double fov,
                                            double atSecond);

    // The PNG of `heat` over `frame` (kWidth x kHeight RGB bytes, or none).
    static std::string Png(const std::optional<std::string>& frame, const HeatGrid& heat);
};

}  // namespace QuenbyServer
