#pragma once
// A film opened directly, a file or an https:// address rather than a catalog record: its address
// split as an item's is, a title, and the layout its own side data or else its name's tokens tell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/ViewLayout.h"
#include "platform/media/FilmSideData.h"

namespace Quenby {

struct DirectFilm {
    // Folder address with its trailing "/" (file:// for a file) and the file name after it.
    std::string folder;
    std::string fileName;
    std::string title;
    // None: neither the file's side data nor its name says anything of the layout.
    std::optional<ViewLayout> layout;
    // What told the layout: "side data" or "name".
    std::string layoutSource;

    // Whether `argument` names a film to open directly: an https:// address or a file that exists.
    static bool Names(const std::string& argument);
    // The first of `paths` (files dropped on the window) that names a film.
    static std::optional<std::string> FirstFilm(const std::vector<std::string>& paths);
    // The film `argument` names; throws, with the argument, when it names none. An address's side
    // data are read over the network (trusting `caFile` too), within FilmSideData's bounds.
    static DirectFilm Of(const std::string& argument, const std::string& caFile = "");
    // The layout of a film named as films are commonly named: tokens (the parts between
    // punctuation, compared without case) "360", "180"/"VR180", "fisheye", "eac", "TB"/"OU"/"3dv"
    // (top and bottom), "LR"/"SBS"/"3dh" (side by side), "3D" for a 3D film on the flat screen.
    static std::optional<ViewLayout> LayoutOfName(std::string_view fileName);
    // The layout a film's spherical and stereo side data tell: the projection places it around the
    // viewer (a 360° or 180° sphere, a cubemap) and the stereo layout gives its eyes; stereo side
    // data alone make a 3D film on the flat screen. None when they say nothing the player shows.
    static std::optional<ViewLayout> LayoutOfSideData(const Platform::FilmSideData& sideData);
};

}  // namespace Quenby
