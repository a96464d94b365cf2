#include "scenes/SceneCatalog.h"

#include "platform/Engine.h"

namespace Quenby {

void SceneCatalog::RegisterAll(Platform::Engine& engine) {
    engine.RegisterScene(kStartScene, [](Platform::Scene&) {});
}

}  // namespace Quenby
