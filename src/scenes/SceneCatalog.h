#pragma once
// The scenes of the player, registered by name, and the scene the player starts with.

namespace Quenby::Platform {
class Engine;
}

namespace Quenby {

class SceneCatalog {
public:
    static constexpr const char* kStartScene = "ModalitySelector";
    static void RegisterAll(Platform::Engine& engine);
};

}  // namespace Quenby
