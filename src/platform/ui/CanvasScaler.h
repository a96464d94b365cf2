#pragma once
// Scales a screen-space canvas with the screen: the canvas is laid out in reference units and
// scaled so that the reference width (match 0), the reference height (match 1), or a blend of both
// in between, fills the screen. The blend is taken on a logarithmic scale, so a match of 0.5 on a
// screen twice as wide and equally tall as the reference gives a factor of sqrt(2).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class CanvasScaler : public Component {
public:
    Watched<Vec2> referenceResolution = Vec2{800, 600};
    Watched<float> matchWidthOrHeight = 0;

    // Interface units to pixels for a screen of `screen` pixels.
    float ScaleFactorFor(Vec2 screen) const;
};

}  // namespace Quenby::Platform
