#pragma once
// A picture element: a texture (none: a plain rectangle of its colour) tinted by its colour. A
// filled image draws only the `fillAmount` fraction of itself (progress bars, dwell timers).
// Its shape: corners rounded by `cornerRadius`, or a ring `ringWidth` thick (a radial fill then
// fills the ring clockwise from the top); a shadow below it; a backdrop that dims everything
// drawn before it (what a modal panel sits on). Lengths are in the rectangle's units.

#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"
#include "platform/ui/Graphic.h"

namespace Quenby::Platform {

class Texture2D;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

struct Shadow {
    float blur = 0;     // how far the shadow fades out; 0: none
    Vec2 offset{0, 0};  // where it falls, from the rectangle
    Color color = Color::Clear();
    bool operator==(const Shadow&) const = default;
};

class Image : public Graphic {
public:
    Watched<std::shared_ptr<Texture2D>> texture;
    Watched<ImageType> type = ImageType::Simple;
    Watched<FillMethod> fillMethod = FillMethod::Radial360;
    Watched<float> fillAmount = 1;  // 0..1, used by filled images
    Watched<float> cornerRadius = 0;
    Watched<float> ringWidth = 0;  // > 0: drawn as a ring inscribed in the rectangle
    Watched<Shadow> shadow;
    Watched<Color> backdrop = Color::Clear();
};

}  // namespace Quenby::Platform
