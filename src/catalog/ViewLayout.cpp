#include "catalog/ViewLayout.h"

namespace Quenby {

namespace {

struct NamedLayout {
    std::string_view name;
    ViewLayout layout;
};

constexpr NamedLayout kLayouts[] = {
    {"flat", {ViewType::Flat2D, false}},
    {"mono360", {ViewType::Mono360, false}},
    {"stereo360", {ViewType::Stereo360, false}},
    {"stereo360-sbs", {ViewType::Stereo360, true}},
    {"mono180", {ViewType::Mono180, false}},
    {"stereo180-sbs", {ViewType::Stereo180, true}},
    {"stereo180-tb", {ViewType::Stereo180, false}},
    {"fisheye180-sbs", {ViewType::Fisheye180, true}},
    {"eac", {ViewType::Cubemap360, false}},
    {"flat-sbs", {ViewType::Flat3D, true}},
    {"flat-tb", {ViewType::Flat3D, false}},
};

}  // namespace

std::optional<ViewLayout> ViewLayoutNamed(std::string_view name) {
    for (const NamedLayout& known : kLayouts)
        if (known.name == name) return known.layout;
    return std::nullopt;
}

}  // namespace Quenby
