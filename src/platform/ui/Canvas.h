#pragma once
// The root of an interface: its object's rectangle holds every element drawn with it.
//
// A screen-space canvas covers the screen: Refresh sizes its rectangle to the screen divided by
// the scale factor (its CanvasScaler's, 1 without one) and places its object so that world
// coordinates are screen pixels from the bottom-left corner. Canvases with a higher sorting order
// are drawn over (and hit before) lower ones. A world-space canvas is placed by the scene like any
// object; its rectangle's size is set by the scene (RectTransform::SetRootSize).
// Within a canvas, elements are drawn in depth-first hierarchy order: later ones on top.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    Watched<CanvasRenderMode> renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Watched<int> sortingOrder = 0;

    // The canvas's rectangle, added to its object when missing.
    RectTransform& Rect();
    // Applies the screen size and scale factor (screen space only). Runs at start and every frame;
    // hit-testing runs it too, so a change made this frame is seen at once.
    void Refresh();
    // Interface units to screen pixels (1 for world-space canvases).
    float ScaleFactor() const;
    // The outermost canvas at or above `object`, or none.
    static Canvas* RootCanvasOf(SceneObject& object);
    // The enabled canvases of active objects that have no canvas above them, in enabling order.
    static std::vector<Canvas*> RootCanvases();

protected:
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Quenby::Platform
