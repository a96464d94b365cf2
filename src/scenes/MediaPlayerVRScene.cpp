#include "scenes/MediaPlayerVRScene.h"

#include "app/GameManager.h"
#include "catalog/CatalogManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/Theme.h"
#include "presentation/UImanager.h"
#include "presentation/WaitTrail.h"
#include "scenes/HeadsetQuitKit.h"
#include "scenes/HeadsetRoomKit.h"
#include "scenes/PlaybackSceneKit.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
// The panels stand 2 m in front of the viewer, 1600 x 900 units across 2 m.
constexpr Vec2 kCanvasSize{1600, 900};
constexpr float kDistance = 2;
constexpr float kUnitsPerMetre = 800;
// A dialog, in the middle of the view, well within the lenses' sight: 1000 x 450 units. (A margin
// of 300 on every side of the half-high band left it no height at all, so it was never drawn.)
const Area kDialog = {{0.1875f, 0.25f}, {0.8125f, 0.75f}};
}  // namespace

void MediaPlayerVRScene::Build(Scene& scene, const SceneLaunch& launch) {
    SceneKit::Foundation(scene);
    CatalogManager& room = HeadsetRoomKit::Build(scene);
    SceneObject& canvas = SceneKit::WorldCanvas(scene, "CanvasVR", kCanvasSize, kDistance, kUnitsPerMetre);
    SceneObject& controllerObject = scene.CreateRoot("GameManager");
    SceneObject& uiObject = scene.CreateRoot("UImanager");
    // The UI manager starts before the controller, so the panel table exists when the controller
    // asks for its first panels.
    UImanager& ui = uiObject.AddComponent<UImanager>();
    GameManager& controller = controllerObject.AddComponent<GameManager>();
    controller.m_buildModality = launch.modality.value_or(BuildModality::Cardboard);
    controller.m_useZephrin = launch.useZephrin;
    controller.m_varnEditor = launch.varnEditor;
    controller.m_bDebug = true;

    SceneObject& waitTrail = SceneKit::Element(canvas, "WaitTrail", {{0.47f, 0.45f}, {0.53f, 0.55f}});
    SceneKit::Picture(waitTrail, "Dot", Area::Whole(), Theme::kAccentHover).ringWidth = Theme::Space::kS;
    waitTrail.AddComponent<WaitTrail>();
    waitTrail.AddComponent<CanvasGroup>();

    SceneObject& cardboardStuff = SceneKit::Panel(canvas, "CanvasCardboardStuff", Area::Whole(), Color::Clear());
    // Under the wait panel: what stays where no viewer fits once the wait panel is hidden, with the
    // way back to the start scene.
    const float pad = Theme::Space::kL;
    SceneObject& noCardboard = SceneKit::Modal(cardboardStuff, "PanelNoCardboard", kDialog);
    SceneKit::Label(noCardboard, "lbl_no_cardboard", Area::Band(0.5f, 0.9f, pad), "No viewer fits this device",
                    Theme::Type::kTitle);
    SceneKit::Target(noCardboard, "btnCloseNoCardboardPanel", {{0.3f, 0.1f}, {0.7f, 0.38f}},
                     ButtonId::Button_CloseNoCardboardPanel, "lbl_close", &controller, ControlStyle::Primary);
    SceneObject& cardboardWait = SceneKit::Modal(cardboardStuff, "PanelCardboardWait", kDialog);
    SceneKit::Label(cardboardWait, "lbl_cardboard_wait", Area::Band(0.3f, 0.7f, pad), "Put the phone in the viewer",
                    Theme::Type::kTitle);
    // Not under the viewer's panels: the catalog state hides those and shows this one. Above the
    // catalog and the film's controls, clear of both.
    SceneObject& recenter =
        SceneKit::Card(canvas, "PanelCardboardRecenter", {{0.4f, 0.86f}, {0.6f, 0.95f}}, Theme::kSurface);
    SceneKit::Target(recenter, "btnRecenter", Area::Whole(), ButtonId::Button_Recenter, "lbl_recenter", &controller);

    SceneObject& download = SceneKit::Modal(canvas, "PanelDownloadContents", Area::Band(0.2f, 0.8f, 100));
    SceneKit::Label(download, "lbl_download_question", Area::Band(0.5f, 0.92f, pad),
                    "Copy every film to this device to watch them without a connection?", Theme::Type::kTitle);
    SceneKit::Target(download, "btnContentsDownload", {{0.1f, 0.1f}, {0.45f, 0.4f}}, ButtonId::Button_ContentsDownload,
                     "lbl_download", &controller);
    SceneKit::Target(download, "btnContentsStreaming", {{0.55f, 0.1f}, {0.9f, 0.4f}},
                     ButtonId::Button_ContentsStreaming, "lbl_streaming", &controller, ControlStyle::Primary);

    SceneObject& progress = SceneKit::Modal(canvas, "ProgressBarDownloadContents", Area::Band(0.38f, 0.62f, 300));
    Image& bar = SceneKit::ProgressBar(progress, "prgVideoDownload", Area::Band(0.15f, 0.4f, pad), 0);
    Text& progressLine =
        SceneKit::Label(progress, "txtVideoDownloadProgress", Area::Band(0.5f, 0.95f, pad), "", Theme::Type::kBody);

    SceneObject& quit = SceneKit::Modal(canvas, "PanelQuit", kDialog);
    SceneKit::Label(quit, "lbl_quit_question", Area::Band(0.5f, 0.9f, pad), "Quit Quenby?", Theme::Type::kHeadline);
    SceneObject& controllerInactive = SceneKit::Modal(canvas, "PanelControllerInactive", kDialog);
    SceneKit::Label(controllerInactive, "lbl_controller_inactive", {{0, 0}, {1, 1}, pad}, "Controller not connected",
                    Theme::Type::kTitle);
    SceneObject& noNetwork = SceneKit::Modal(canvas, "PanelNoNetwork", kDialog);
    SceneKit::Label(noNetwork, "lbl_no_network_title", Area::Band(0.55f, 0.9f, pad), "No connection",
                    Theme::Type::kHeadline);
    Text& countdown =
        SceneKit::Label(noNetwork, "txtNoNetworkCountdown", Area::Band(0.1f, 0.45f, pad), "", Theme::Type::kTitle);

    Text& messages = SceneKit::Label(canvas, "txtMessages", Area::Band(0.76f, 0.84f, pad), "", Theme::Type::kBody);
    Text& failureCause =
        SceneKit::Label(canvas, "txtFailureCause", Area::Band(0.68f, 0.76f, pad), "", Theme::Type::kLabel);

    controller.m_txtNoNetworkCountdown = countdown.GetHandle<Text>();
    controller.m_txtFailureCause = failureCause.GetHandle<Text>();
    controller.m_prgVideoDownload = bar.GetHandle<Image>();
    controller.m_txtVideoDownloadProgress = progressLine.GetHandle<Text>();

    ui.m_txtMessages = messages.GetHandle<Text>();
    ui.m_waitTrail = waitTrail.GetHandle();
    ui.m_cnvCardboardStuff = cardboardStuff.GetHandle();
    ui.m_pnlCardboardWait = cardboardWait.GetHandle();
    ui.m_pnlCardboardRecenter = recenter.GetHandle();
    ui.m_pnlDownloadContents = download.GetHandle();
    ui.m_prgDownloadContents = progress.GetHandle();
    ui.m_pnlQuit = quit.GetHandle();
    ui.m_pnlControllerInactive = controllerInactive.GetHandle();
    ui.m_pnlNoNetwork = noNetwork.GetHandle();

    HeadsetQuitKit::Build(canvas, controller, room);
    for (SceneObject* panel :
         {&cardboardStuff, &recenter, &download, &progress, &quit, &controllerInactive, &noNetwork})
        panel->SetActive(false);
    PlaybackSceneKit::Build(scene, canvas, PlaybackLayout::Headset);
}

}  // namespace Quenby
