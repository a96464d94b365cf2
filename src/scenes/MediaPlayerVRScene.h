#pragma once
// The headset scene "MediaPlayer_VR" (flavours Oculus and Cardboard): the headset controller, the
// UI manager and its panels on a canvas standing in front of the viewer.

#include "scenes/SceneLaunch.h"

namespace Quenby::Platform {
class Scene;
}

namespace Quenby {

class MediaPlayerVRScene {
public:
    static constexpr const char* kName = "MediaPlayer_VR";
    static void Build(Platform::Scene& scene, const SceneLaunch& launch);
};

}  // namespace Quenby
