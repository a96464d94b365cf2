#pragma once
// A light of the render model: a directional light lights everything along its object's forward
// axis; a point light lights what lies within `range` of its object.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

enum class LightType { Directional, Point };

class Light : public Component {
public:
    Watched<LightType> type = LightType::Point;
    Watched<Color> color = Color::White();
    Watched<float> intensity = 1;
    Watched<float> range = 10;
};

}  // namespace Quenby::Platform
