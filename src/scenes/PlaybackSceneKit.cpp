#include "scenes/PlaybackSceneKit.h"

#include <memory>

#include "input/InputTarget.h"
#include "input/MyButton.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "playback/Camera360Manager.h"
#include "playback/GroupViewer.h"
#include "playback/MediaManager.h"
#include "playback/ResumeOffer.h"
#include "playback/SubtitleView.h"
#include "playback/TransportControl.h"
#include "presentation/Theme.h"
#include "scenes/SceneKit.h"
#include "scenes/SubtitleKit.h"

namespace Quenby {

using namespace Platform;

namespace {

// The 360° spheres surround the viewer at 10 m; the flat screen stands 4 m ahead, 3.2 m wide (on the
// phone the media manager brings it as near as fills the view).
constexpr float kSphereRadius = 10;
constexpr float kFlatDistance = 4;
constexpr float kFlatWidth = 3.2f;
// Half the distance between the eyes.
constexpr float kHalfEyeDistance = 0.032f;

std::shared_ptr<Material> Screen(SceneObject& object, MeshKind mesh, VideoPlayer& player) {
    auto material = std::make_shared<Material>();
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.material = material;
    player.targetMaterials.push_back(material);
    return material;
}

SceneObject& Sphere(Scene& scene, const char* name, VideoPlayer& player) {
    SceneObject& sphere = scene.CreateRoot(name);
    sphere.GetTransform().SetLocalScale(Vec3::One() * (2 * kSphereRadius));
    Screen(sphere, MeshKind::SphereInside, player);
    return sphere;
}

// FlatScreen > Frame > Picture > Quad, QuadRightEye. The picture's local z carries the film's aspect
// ratio: it is turned a quarter about x, so its z axis is the quad's height. The second quad, in
// the same place, is the right eye's picture of a 3D film; hidden otherwise.
SceneObject& FlatScreen(Scene& scene, VideoPlayer& player) {
    SceneObject& screen = scene.CreateRoot(PlaybackSceneKit::kFlatScreen);
    screen.GetTransform().SetLocalPosition({0, 0, kFlatDistance});
    SceneObject& frame = screen.AddChild("Frame");
    frame.GetTransform().SetLocalScale(Vec3::One() * kFlatWidth);
    SceneObject& picture = frame.AddChild("Picture");
    picture.GetTransform().SetLocalEulerAngles({90, 0, 0});
    picture.GetTransform().SetLocalScale({1, 1, 9.0f / 16.0f});
    for (const char* name : {"Quad", "QuadRightEye"}) {
        SceneObject& quad = picture.AddChild(name);
        quad.GetTransform().SetLocalEulerAngles({-90, 0, 0});
        Screen(quad, MeshKind::Quad, player);
    }
    picture.Child(1).SetActive(false);
    return screen;
}

SceneObject& EyeAnchor(Scene& scene, const char* name, float x) {
    SceneObject* camera = scene.Find("Main Camera");
    SceneObject& eye = camera ? camera->AddChild(name) : scene.CreateRoot(name);
    eye.GetTransform().SetLocalPosition({x, 0, 0});
    return eye;
}

// One control: a pointer target on the headset, a button on the phone; both notify `notify`.
SceneObject& Control(SceneObject& parent, const char* name, Area area, ButtonId id, const char* label,
                     PlaybackLayout layout, BaseEntity& notify, ControlStyle style) {
    if (layout == PlaybackLayout::Headset)
        return SceneKit::Target(parent, name, area, id, label, &notify, style).Object();
    return SceneKit::Button(parent, name, area, id, label, &notify, style).Object();
}

// A transport control: an icon, or a plain surface without a label (the timeline).
SceneObject& Control(SceneObject& parent, const char* name, Area area, ButtonId id, const char* label,
                     PlaybackLayout layout, BaseEntity& notify) {
    return Control(parent, name, area, id, label, layout, notify,
                   *label ? ControlStyle::Icon : ControlStyle::Secondary);
}

void TransportControls(Scene& scene, SceneObject& canvas, PlaybackLayout layout, VideoPlayer& player) {
    TransportControl& controls = scene.CreateRoot("TransportControl").AddComponent<TransportControl>();
    // On the headset the controls stand above the Recenter button, which keeps the canvas's bottom.
    const Area area =
        layout == PlaybackLayout::Headset ? Area{{0.14f, 0.15f}, {0.86f, 0.36f}} : Area{{0.1f, 0.02f}, {0.9f, 0.22f}};
    SceneObject& panel = SceneKit::Card(canvas, "CanvasTransportControls", area, Theme::kSurface);
    Text& title = SceneKit::Label(panel, "txtMediaTitle", {{0.02f, 0.6f}, {0.7f, 0.96f}}, "", Theme::Type::kBody);
    Text& time = SceneKit::Label(panel, "txtMediaTime", {{0.7f, 0.6f}, {0.98f, 0.96f}}, "", Theme::Type::kLabel);
    time.color = Theme::kTextSecondary;
    SceneObject& play = Control(panel, "btnTransportPlay", {{0.02f, 0.06f}, {0.12f, 0.56f}}, ButtonId::Button_Play,
                                "lbl_play", layout, controls);
    SceneObject& pause = Control(panel, "btnTransportPause", {{0.02f, 0.06f}, {0.12f, 0.56f}}, ButtonId::Button_Pause,
                                 "lbl_pause", layout, controls);
    Control(panel, "btnTransportHome", {{0.13f, 0.06f}, {0.23f, 0.56f}}, ButtonId::Button_Home, "lbl_home", layout,
            controls);
    const Area subtitlesArea{{0.24f, 0.06f}, {0.34f, 0.56f}};
    SceneObject& subtitlesOff = Control(panel, "btnTransportSubtitles", subtitlesArea, ButtonId::Button_SubtitlesOff,
                                        "lbl_subtitles", layout, controls);
    SceneObject& subtitlesOn = Control(panel, "btnTransportSubtitlesOff", subtitlesArea, ButtonId::Button_SubtitlesOn,
                                       "lbl_subtitles_off", layout, controls);
    SceneObject& timeline = Control(panel, "btnTransportTimeline", {{0.38f, 0.2f}, {0.98f, 0.45f}},
                                    ButtonId::Button_Timeline, "", layout, controls);
    timeline.GetComponent<Image>()->cornerRadius = Theme::Radius::kPill;
    Image& fill = SceneKit::ProgressBar(timeline, "TimelineFill", Area::Whole(), 0);
    fill.cornerRadius = Theme::Radius::kPill;
    SceneObject& start = SceneKit::Element(timeline, "TimelineStart", {{0, 0.5f}, {0, 0.5f}});
    SceneObject& end = SceneKit::Element(timeline, "TimelineEnd", {{1, 0.5f}, {1, 0.5f}});
    SceneObject& cursor = SceneKit::Element(timeline, "TimelineCursor", {{0, -0.3f}, {0.02f, 1.3f}});
    SceneKit::Picture(cursor, "CursorMark", Area::Whole(), Theme::kText).cornerRadius = Theme::Radius::kPill;
    play.SetActive(false);

    controls.m_cnvControls = panel.GetHandle();
    controls.m_btnPlay = play.GetHandle();
    controls.m_btnPause = pause.GetHandle();
    controls.m_timelineCursor = cursor.GetHandle();
    controls.m_timelineCursorMin = start.GetHandle();
    controls.m_timelineCursorMax = end.GetHandle();
    controls.m_timelineFill = fill.GetHandle<Image>();
    controls.m_txtMediaTitle = title.GetHandle<Text>();
    controls.m_txtMediaTime = time.GetHandle<Text>();
    SubtitleView& subtitles = SubtitleKit::Build(scene, canvas, layout, player);
    subtitles.m_btnTurnOff = subtitlesOff.GetHandle();
    subtitles.m_btnTurnOn = subtitlesOn.GetHandle();
    controls.m_subtitles = subtitles.GetHandle<SubtitleView>();
}

// The offer to go on with a film whose stream broke off, once the server answers again: a dialog
// in the middle of the view, over the catalog.
void ResumeOfferPanel(Scene& scene, SceneObject& canvas, PlaybackLayout layout) {
    ResumeOffer& offer = scene.CreateRoot("ResumeOffer").AddComponent<ResumeOffer>();
    const bool headset = layout == PlaybackLayout::Headset;
    const float pad = Theme::Space::kL;
    SceneObject& panel = SceneKit::Modal(
        canvas, "PanelResumeOffer",
        headset ? Area{{0.1875f, 0.25f}, {0.8125f, 0.75f}} : Area::Band(0.36f, 0.64f, Theme::Space::kXxl));
    SceneKit::Label(panel, "lbl_server_back", Area::Band(0.74f, 0.94f, pad), "The server is back",
                    Theme::Type::kHeadline);
    Text& title = SceneKit::Label(panel, "txtResumeTitle", Area::Band(0.54f, 0.72f, pad), "", Theme::Type::kTitle);
    Text& position = SceneKit::Label(panel, "txtResumePosition", Area::Band(0.38f, 0.54f, pad), "", Theme::Type::kBody);
    position.color = Theme::kTextSecondary;
    Control(panel, "btnResumeNotNow", {{0.06f, 0.07f}, {0.47f, 0.32f}}, ButtonId::Button_NotNow, "lbl_not_now", layout,
            offer, ControlStyle::Secondary);
    Control(panel, "btnResumeGoOn", {{0.53f, 0.07f}, {0.94f, 0.32f}}, ButtonId::Button_GoOn, "lbl_go_on", layout, offer,
            ControlStyle::Primary);
    panel.SetActive(false);
    offer.m_pnlOffer = panel.GetHandle();
    offer.m_txtTitle = title.GetHandle<Text>();
    offer.m_txtPosition = position.GetHandle<Text>();
}

// The phone's rig: Camera360Rig (gyroscope) > Longitude (drag yaw) > Camera360 (drag pitch, zoom).
// Its camera is the one a flat film fills.
Camera& Camera360Rig(Scene& scene) {
    SceneObject& rig = scene.CreateRoot("Camera360Rig");
    Camera360Manager& manager = rig.AddComponent<Camera360Manager>();
    SceneObject& longitude = rig.AddChild("Longitude");
    SceneObject& cameraObject = longitude.AddChild("Camera360");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 70;
    // Shown while a film plays, it draws the picture in place of the main camera.
    camera.depth = 1;
    manager.m_camera360 = camera.GetHandle<Camera>();
    manager.m_manualLongitudeNode = longitude.GetHandle();
    manager.m_minZoom = 0.7f;
    manager.m_maxZoom = 2;
    manager.m_zoomSensitivity = 0.1f;
    return camera;
}

}  // namespace

void PlaybackSceneKit::Build(Scene& scene, SceneObject& canvas, PlaybackLayout layout) {
    VideoPlayer& player = scene.CreateRoot(kPlayer).AddComponent<VideoPlayer>();
    SceneObject& mono = Sphere(scene, kMonoScreen, player);
    SceneObject& left = Sphere(scene, kLeftScreen, player);
    SceneObject& right = Sphere(scene, kRightScreen, player);
    SceneObject& flat = FlatScreen(scene, player);

    MediaManager& media = scene.CreateRoot("MediaManager").AddComponent<MediaManager>();
    media.m_mediaCtrl = player.GetHandle<VideoPlayer>();
    media.m_monoScreen = mono.GetHandle();
    media.m_leftScreen = left.GetHandle();
    media.m_rightScreen = right.GetHandle();
    media.m_flatScreen = flat.GetHandle();
    media.m_leftCam = EyeAnchor(scene, "LeftEyeAnchor", -kHalfEyeDistance).GetHandle();
    media.m_rightCam = EyeAnchor(scene, "RightEyeAnchor", kHalfEyeDistance).GetHandle();

    GroupViewer& group = scene.CreateRoot("GroupViewer").AddComponent<GroupViewer>();
    group.m_player = player.GetHandle<VideoPlayer>();

    TransportControls(scene, canvas, layout, player);
    ResumeOfferPanel(scene, canvas, layout);
    if (layout == PlaybackLayout::Phone) media.m_flatFillCamera = Camera360Rig(scene).GetHandle<Camera>();
}

}  // namespace Quenby
