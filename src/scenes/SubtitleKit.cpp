#include "scenes/SubtitleKit.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "playback/SubtitleView.h"
#include "presentation/CameraFollower.h"
#include "presentation/Theme.h"
#include "scenes/PlaybackSceneKit.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {

// The headset's panel: 2 m ahead and 0.5 m down (about 14° below the gaze), 1.4 m x 0.3 m, well
// within each eye's sight.
constexpr Vec2 kHeadsetSize{1100, 240};
constexpr Vec3 kHeadsetPlace{0, -0.5f, 2};
constexpr float kHeadsetUnitsPerMetre = 800;

SceneObject& HeadsetCanvas(Scene& scene) {
    SceneObject& pivot = scene.CreateRoot("SubtitlesHeadset");
    pivot.AddComponent<CameraFollower>();
    SceneObject& object = pivot.AddChild("CanvasSubtitles");
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    canvas.Rect().SetRootSize(kHeadsetSize);
    object.GetTransform().SetLocalPosition(kHeadsetPlace);
    object.GetTransform().SetLocalScale(Vec3::One() * (1.0f / kHeadsetUnitsPerMetre));
    return object;
}

}  // namespace

SubtitleView& SubtitleKit::Build(Scene& scene, SceneObject& canvas, PlaybackLayout layout, VideoPlayer& player) {
    const bool headset = layout == PlaybackLayout::Headset;
    SceneObject& parent = headset ? HeadsetCanvas(scene) : canvas;
    const Area area = headset ? Area::Whole() : Area{{0.08f, 0.24f}, {0.92f, 0.42f}};
    Image& plate = SceneKit::Picture(parent, kPlate, area, Theme::kPlate);
    plate.cornerRadius = Theme::Radius::kSmall;
    Text& text = SceneKit::Label(plate.Object(), kText, {{0, 0}, {1, 1}, Theme::Space::kM}, "",
                                 headset ? Theme::Type::kHeadline : Theme::Type::kTitle);
    // A cue is the film's text, never markup of ours.
    text.richText = false;
    plate.Object().SetActive(false);

    SubtitleView& view = scene.CreateRoot("Subtitles").AddComponent<SubtitleView>();
    view.m_player = player.GetHandle<VideoPlayer>();
    view.m_plate = plate.Object().GetHandle();
    view.m_text = text.GetHandle<Text>();
    return view;
}

}  // namespace Quenby
