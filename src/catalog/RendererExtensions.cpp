#include "catalog/RendererExtensions.h"

#include <array>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Quenby {

namespace {
// The rectangle's corners in screen pixels; false when no camera shows them.
bool ScreenCorners(Platform::RectTransform& rectTransform, const Platform::Camera* camera,
                   std::array<Platform::Vec3, 4>& corners) {
    Platform::Canvas* canvas = Platform::Canvas::RootCanvasOf(rectTransform.Object());
    const bool onScreenCanvas = canvas && canvas->renderMode == Platform::CanvasRenderMode::ScreenSpaceOverlay;
    if (onScreenCanvas) canvas->Refresh();
    if (!onScreenCanvas && !camera) return false;
    corners = rectTransform.WorldCorners();
    if (!onScreenCanvas)
        for (Platform::Vec3& corner : corners) corner = camera->WorldToScreenPoint(corner);
    return true;
}
}  // namespace

std::int32_t RendererExtensions::CountCornersVisibleFrom(Platform::RectTransform& rectTransform,
                                                         const Platform::Camera* camera) {
    Platform::Engine& engine = rectTransform.GetEngine();
    const float width = static_cast<float>(engine.GetDevice().screenWidth);
    const float height = static_cast<float>(engine.GetDevice().screenHeight);
    std::array<Platform::Vec3, 4> corners;
    if (!ScreenCorners(rectTransform, camera, corners)) return 0;
    std::int32_t visible = 0;
    for (const Platform::Vec3& screen : corners)
        if (screen.x >= 0 && screen.x < width && screen.y >= 0 && screen.y < height) ++visible;
    return visible;
}

std::int32_t RendererExtensions::VerticalSideOf(Platform::RectTransform& rectTransform,
                                                const Platform::Camera* camera) {
    const float height = static_cast<float>(rectTransform.GetEngine().GetDevice().screenHeight);
    std::array<Platform::Vec3, 4> corners;
    if (!ScreenCorners(rectTransform, camera, corners)) return 0;
    bool above = true, below = true;
    for (const Platform::Vec3& screen : corners) {
        above = above && screen.y >= height;
        below = below && screen.y < 0;
    }
    return above ? 1 : below ? -1 : 0;
}

std::optional<Platform::Vec3> RendererExtensions::ScreenPointOf(Platform::RectTransform& rectTransform,
                                                                Platform::Vec3 local, const Platform::Camera* camera) {
    Platform::Canvas* canvas = Platform::Canvas::RootCanvasOf(rectTransform.Object());
    const bool onScreenCanvas = canvas && canvas->renderMode == Platform::CanvasRenderMode::ScreenSpaceOverlay;
    if (onScreenCanvas) canvas->Refresh();
    if (!onScreenCanvas && !camera) return std::nullopt;
    const Platform::Vec3 world = rectTransform.GetTransform().TransformPoint(local);
    return onScreenCanvas ? world : camera->WorldToScreenPoint(world);
}

bool RendererExtensions::IsVisibleFrom(Platform::RectTransform& rectTransform, const Platform::Camera* camera) {
    return CountCornersVisibleFrom(rectTransform, camera) > 0;
}

bool RendererExtensions::IsFullyVisibleFrom(Platform::RectTransform& rectTransform, const Platform::Camera* camera) {
    return CountCornersVisibleFrom(rectTransform, camera) == 4;
}

}  // namespace Quenby
