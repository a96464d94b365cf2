#pragma once
// Test films that carry spherical and stereo side data: a copy of a film, remuxed with libavformat,
// whose first video stream gains the side data given (its name tells nothing).

#include <filesystem>
#include <optional>

#include "platform/media/FilmSideData.h"

namespace Quenby::Testing {

// Writes `target` (an .mp4 or .mkv) from `source` with the projection and stereo side data given;
// a half sphere is written as a tiled equirectangular picture missing a quarter of the circle each
// side. Fails the test when a step fails.
void WriteSideDataFilm(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::optional<Platform::FilmProjection> projection, std::optional<Platform::FilmStereo> stereo);

}  // namespace Quenby::Testing
