#pragma once
// The scenes of the player, registered by name, and the scene the player starts with.

#include "scenes/SceneLaunch.h"

namespace Quenby::Platform {
class Engine;
}

namespace Quenby {

class SceneCatalog {
public:
    static constexpr const char* kStartScene = "ModalitySelector";

    static void RegisterAll(Platform::Engine& engine, const SceneLaunch& launch);
    // The start scene, or the scene of the flavour asked for.
    static const char* FirstScene(const SceneLaunch& launch);
};

}  // namespace Quenby
