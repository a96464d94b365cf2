#pragma once
// The opacity of an interface object and all its children: their drawn alpha is multiplied by the
// alpha of every group at or above them. A group that does not block raycasts takes its object and
// all its children out of pointer and gaze hits (they are still drawn).

#include "platform/core/Component.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class CanvasGroup : public Component {
public:
    Watched<float> alpha = 1;    // 0 (invisible) to 1 (opaque)
    bool blocksRaycasts = true;  // false: nothing at or under this object is hit

    // The product of the alphas of the enabled groups on `object` and its ancestors.
    static float EffectiveAlpha(const SceneObject& object);
};

}  // namespace Quenby::Platform
