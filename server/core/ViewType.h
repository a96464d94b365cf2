#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace QuenbyServer {

// How a content's picture is laid out: a flat film (one picture, or a 3D film with both eyes in
// one frame), an equirectangular 360° or 180° film, mono or with both eyes in one frame (left eye
// on top, or left eye on the left), two circular fisheye pictures side by side, or a 360°
// equi-angular cubemap (3×2 faces).
enum class ViewType {
    Flat,
    Mono360,
    Stereo360,
    Stereo360SideBySide,
    Mono180,
    Stereo180SideBySide,
    Stereo180TopBottom,
    Fisheye180SideBySide,
    Cubemap,
    FlatSideBySide,
    FlatTopBottom,
};

// The catalog's name of a view type ("flat", "mono360", "stereo360", "stereo360-sbs", "mono180",
// "stereo180-sbs", "stereo180-tb", "fisheye180-sbs", "eac", "flat-sbs", "flat-tb").
std::string_view ToString(ViewType view);
std::optional<ViewType> ViewTypeFromString(std::string_view name);
// Every name, in the table's order, separated by `separator` ("flat, mono360, ...").
std::string ViewTypeNames(std::string_view separator);

// The record's "is360" (true for every film seen around the viewer, 180° ones included) and
// "stereo" ("NONE", "TOP_BOTTOM" or "LEFT_RIGHT"), which players that know only the first four
// view types read.
bool Is360(ViewType view);
std::string_view StereoOf(ViewType view);

// A fisheye film's field of view, in degrees, when its content names none, and the range allowed.
constexpr double kDefaultFisheyeFov = 180;
constexpr double kMinFisheyeFov = 90;
constexpr double kMaxFisheyeFov = 200;

}  // namespace QuenbyServer
