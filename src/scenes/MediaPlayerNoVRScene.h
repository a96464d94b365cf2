#pragma once
// The phone scene "MediaPlayer_NoVR": the phone controller, the UI manager and its panels.

namespace Quenby::Platform {
class Scene;
}

namespace Quenby {

class MediaPlayerNoVRScene {
public:
    static constexpr const char* kName = "MediaPlayer_NoVR";
    static void Build(Platform::Scene& scene);
};

}  // namespace Quenby
