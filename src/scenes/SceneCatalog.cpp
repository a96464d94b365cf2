#include "scenes/SceneCatalog.h"

#include <memory>

#include "platform/core/Engine.h"
#include "scenes/MediaPlayerNoVRScene.h"
#include "scenes/MediaPlayerVRScene.h"
#include "scenes/ModalitySelectorScene.h"

namespace Quenby {

void SceneCatalog::RegisterAll(Platform::Engine& engine, const SceneLaunch& launch) {
    engine.RegisterScene(kStartScene, ModalitySelectorScene::Build);
    // The headset scene opens in the flavour the command line named only as the first scene; opened
    // later (from the start scene's choice or the phone list) it is the phone in a viewer.
    auto direct = std::make_shared<bool>(launch.modality && *launch.modality != BuildModality::NoVR);
    engine.RegisterScene(MediaPlayerVRScene::kName, [launch, direct](Platform::Scene& scene) {
        SceneLaunch opened = launch;
        if (!*direct) opened.modality = BuildModality::Cardboard;
        *direct = false;
        MediaPlayerVRScene::Build(scene, opened);
    });
    engine.RegisterScene(MediaPlayerNoVRScene::kName, MediaPlayerNoVRScene::Build);
}

const char* SceneCatalog::FirstScene(const SceneLaunch& launch) {
    if (!launch.modality) return kStartScene;
    return *launch.modality == BuildModality::NoVR ? MediaPlayerNoVRScene::kName : MediaPlayerVRScene::kName;
}

}  // namespace Quenby
