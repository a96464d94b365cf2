#include "platform/ui/Canvas.h"

#include "platform/core/EnabledList.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace Quenby::Platform {

namespace {
EnabledList<Canvas>& TheList() {
    static EnabledList<Canvas> list;
    return list;
}
}  // namespace

RectTransform& Canvas::Rect() {
    if (auto* rect = Object().GetComponent<RectTransform>()) return *rect;
    return Object().AddComponent<RectTransform>();
}

float Canvas::ScaleFactor() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay) return 1;
    const auto* scaler = Object().GetComponent<CanvasScaler>();
    const DeviceProfile& device = GetEngine().GetDevice();
    return scaler ? scaler->ScaleFactorFor(
                        {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)})
                  : 1.0f;
}

void Canvas::Refresh() {
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay) return;
    const DeviceProfile& device = GetEngine().GetDevice();
    Vec2 screen{static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
    float scale = ScaleFactor();
    RectTransform& rect = Rect();
    rect.SetRootSize(screen / scale);
    Transform& t = GetTransform();
    t.SetRotation(Quat::Identity());
    t.SetLocalScale({scale, scale, scale});
    t.SetPosition({rect.pivot->x * screen.x, rect.pivot->y * screen.y, 0});
}

Canvas* Canvas::RootCanvasOf(SceneObject& object) {
    Canvas* root = nullptr;
    for (SceneObject* o = &object; o; o = o->Parent())
        if (auto* canvas = o->GetComponent<Canvas>()) root = canvas;
    return root;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : TheList().Live())
        if (RootCanvasOf(canvas->Object()) == canvas) roots.push_back(canvas);
    return roots;
}

void Canvas::OnEnable() { TheList().Add(*this); }

void Canvas::OnDisable() { TheList().Remove(*this); }

}  // namespace Quenby::Platform
