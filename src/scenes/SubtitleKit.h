#pragma once
// The subtitle plate of the playback scenes: at the bottom of the phone's screen, above the
// transport controls; in the headset on a panel below the gaze that turns with the head's heading
// lazily (it stays while the head looks within 20° of it, then glides after it and settles).

namespace Quenby::Platform {
class Scene;
class SceneObject;
class VideoPlayer;
}  // namespace Quenby::Platform

namespace Quenby {

enum class PlaybackLayout;
class SubtitleView;

class SubtitleKit {
public:
    static constexpr const char* kPlate = "SubtitlePlate";
    static constexpr const char* kText = "txtSubtitle";

    // `canvas`: the phone scene's screen canvas (unused on the headset, which gets a canvas of its own).
    static SubtitleView& Build(Platform::Scene& scene, Platform::SceneObject& canvas, PlaybackLayout layout,
                               Platform::VideoPlayer& player);
};

}  // namespace Quenby
