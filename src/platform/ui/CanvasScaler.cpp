#include "platform/ui/CanvasScaler.h"

#include <cmath>

namespace Quenby::Platform {

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    if (referenceResolution->x <= 0 || referenceResolution->y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float logWidth = std::log2(screen.x / referenceResolution->x);
    float logHeight = std::log2(screen.y / referenceResolution->y);
    float match = Clamp01(matchWidthOrHeight);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace Quenby::Platform
