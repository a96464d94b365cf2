#include "core/ViewType.h"

#include <algorithm>
#include <array>

namespace QuenbyServer {

namespace {

struct ViewTypeRow {
    ViewType view;
    std::string_view name;
    bool around;  // seen around the viewer rather than on a screen
    std::string_view stereo;
};

constexpr std::array<ViewTypeRow, 11> kViewTypes{{
    {ViewType::Flat, "flat", false, "NONE"},
    {ViewType::Mono360, "mono360", true, "NONE"},
    {ViewType::Stereo360, "stereo360", true, "TOP_BOTTOM"},
    {ViewType::Stereo360SideBySide, "stereo360-sbs", true, "LEFT_RIGHT"},
    {ViewType::Mono180, "mono180", true, "NONE"},
    {ViewType::Stereo180SideBySide, "stereo180-sbs", true, "LEFT_RIGHT"},
    {ViewType::Stereo180TopBottom, "stereo180-tb", true, "TOP_BOTTOM"},
    {ViewType::Fisheye180SideBySide, "fisheye180-sbs", true, "LEFT_RIGHT"},
    {ViewType::Cubemap, "eac", true, "NONE"},
    {ViewType::FlatSideBySide, "flat-sbs", false, "LEFT_RIGHT"},
    {ViewType::FlatTopBottom, "flat-tb", false, "TOP_BOTTOM"},
}};

const ViewTypeRow& RowOf(ViewType view) {
    return *std::find_if(kViewTypes.begin(), kViewTypes.end(),
                         [view](const ViewTypeRow& row) { return row.view == view; });
}

}  // namespace

std::string_view ToString(ViewType view) { return RowOf(view).name; }

std::optional<ViewType> ViewTypeFromString(std::string_view name) {
    for (const ViewTypeRow& row : kViewTypes) {
        if (row.name == name) {
            return row.view;
        }
    }
    return std::nullopt;
}

std::string ViewTypeNames(std::string_view separator) {
    std::string names;
    for (const ViewTypeRow& row : kViewTypes) {
        if (!names.empty()) {
            names += separator;
        }
        names += row.name;
    }
    return names;
}

bool Is360(ViewType view) { return RowOf(view).around; }

std::string_view StereoOf(ViewType view) { return RowOf(view).stereo; }

}  // namespace QuenbyServer
