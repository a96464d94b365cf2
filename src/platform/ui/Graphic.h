#pragma once
// Base of the visible interface elements (images, text labels): a tint colour and whether the
// element takes part in hit-testing. An element is laid out by the RectTransform of its object.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class RectTransform;

class Graphic : public Component {
public:
    Watched<Color> color = Color::White();
    // Hit-testing finds this element under the pointer or the ray (and so its pointer target).
    bool raycastTarget = true;

    // The element's rectangle, or none when its object has no RectTransform.
    RectTransform* Rect() const;
};

}  // namespace Quenby::Platform
