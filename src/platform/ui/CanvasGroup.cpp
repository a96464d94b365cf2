#include "platform/ui/CanvasGroup.h"

#include "platform/core/ComponentCast.h"
#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1;
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* group = ComponentCast<CanvasGroup>(c.get()); group && group->Enabled()) alpha *= group->alpha;
    return alpha;
}

}  // namespace Quenby::Platform
