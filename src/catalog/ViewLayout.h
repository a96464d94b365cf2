#pragma once
// The catalog's names of the view types ("mono360", "stereo180-sbs", "flat-tb", ...): what each
// means to the player.

#include <optional>
#include <string_view>

#include "framework/Enumerations.h"

namespace Quenby {

struct ViewLayout {
    ViewType view = ViewType::Flat2D;
    // A stereo film's eyes side by side (left half: left eye), not top and bottom.
    bool sideBySide = false;
};

// The layout a catalog view name stands for; none for a name this player does not know.
std::optional<ViewLayout> ViewLayoutNamed(std::string_view name);

// A fisheye film's field of view in degrees when its record names none, and the range accepted.
inline constexpr float kDefaultFisheyeFov = 180;
inline constexpr float kMinFisheyeFov = 90;
inline constexpr float kMaxFisheyeFov = 200;

}  // namespace Quenby
