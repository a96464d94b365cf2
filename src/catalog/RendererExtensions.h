#pragma once
// Whether an interface rectangle is on the screen: how many of its four world corners a camera
// projects inside the screen (0 <= x < width, 0 <= y < height, in pixels; depth not tested). The
// corners of a rectangle on a screen-space canvas are screen points already.

#include <cstdint>
#include <optional>

#include "platform/core/Math.h"

namespace Quenby {

namespace Platform {
class Camera;
class RectTransform;
}  // namespace Platform

class RendererExtensions {
public:
    RendererExtensions() = delete;

    static std::int32_t CountCornersVisibleFrom(Platform::RectTransform& rectTransform, const Platform::Camera* camera);
    static bool IsVisibleFrom(Platform::RectTransform& rectTransform, const Platform::Camera* camera);
    static bool IsFullyVisibleFrom(Platform::RectTransform& rectTransform, const Platform::Camera* camera);
    // Where the rectangle lies against the screen's rows, projected as above: 1 wholly above the
    // top, -1 wholly below the bottom, 0 across the screen's height (visible or off to a side).
    static std::int32_t VerticalSideOf(Platform::RectTransform& rectTransform, const Platform::Camera* camera);
    // The screen point, in pixels as above, of a point in the rectangle's local space (origin at
    // its pivot); none when no camera shows it.
    static std::optional<Platform::Vec3> ScreenPointOf(Platform::RectTransform& rectTransform, Platform::Vec3 local,
                                                       const Platform::Camera* camera);
};

}  // namespace Quenby
