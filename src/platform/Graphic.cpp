#include "platform/Graphic.h"

#include "platform/RectTransform.h"
#include "platform/SceneObject.h"

namespace Quenby::Platform {

RectTransform* Graphic::Rect() const { return Object().GetComponent<RectTransform>(); }

}  // namespace Quenby::Platform
