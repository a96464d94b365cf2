#pragma once
// What both player scenes add for playback: the video player, the screens of each view type, the
// media manager, the transport controls and the offer to go on after a lost stream on the scene's
// canvas, the subtitle plate (SubtitleKit) and, on the phone, the 360° camera.

namespace Quenby::Platform {
class Scene;
class SceneObject;
}  // namespace Quenby::Platform

namespace Quenby {

enum class PlaybackLayout { Headset, Phone };

class PlaybackSceneKit {
public:
    // The object names tests and scripts find them by.
    static constexpr const char* kPlayer = "VideoPlayer";
    static constexpr const char* kMonoScreen = "MonoScreen";
    static constexpr const char* kLeftScreen = "LeftScreen";
    static constexpr const char* kRightScreen = "RightScreen";
    static constexpr const char* kFlatScreen = "FlatScreen";

    // `canvas` holds the transport controls: pointer targets for rays on the headset, buttons on
    // the phone.
    static void Build(Platform::Scene& scene, Platform::SceneObject& canvas, PlaybackLayout layout);
};

}  // namespace Quenby
