#pragma once
// A film opened directly, a file or an https:// address rather than a catalog record: its address
// split as an item's is, a title, and the layout its name's tokens tell.

#include <optional>
#include <string>
#include <string_view>

#include "catalog/ViewLayout.h"

namespace Quenby {

struct DirectFilm {
    // Folder address with its trailing "/" (file:// for a file) and the file name after it.
    std::string folder;
    std::string fileName;
    std::string title;
    // None: the name says nothing of the layout.
    std::optional<ViewLayout> layout;

    // Whether `argument` names a film to open directly: an https:// address or a file that exists.
    static bool Names(const std::string& argument);
    // The film `argument` names; throws, with the argument, when it names none.
    static DirectFilm Of(const std::string& argument);
    // The layout of a film named as films are commonly named: tokens (the parts between
    // punctuation, compared without case) "360", "180"/"VR180", "fisheye", "eac", "TB"/"OU"/"3dv"
    // (top and bottom), "LR"/"SBS"/"3dh" (side by side), "3D" for a 3D film on the flat screen.
    static std::optional<ViewLayout> LayoutOfName(std::string_view fileName);
};

}  // namespace Quenby
