#include "scenes/MediaPlayerVRScene.h"

#include "app/GameManager.h"
#include "catalog/CatalogManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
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
const Color kPanel{0.08f, 0.09f, 0.12f, 0.92f};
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
    SceneKit::Picture(waitTrail, "Dot", Area::Whole(), Color::White());
    waitTrail.AddComponent<WaitTrail>();
    waitTrail.AddComponent<CanvasGroup>();

    SceneObject& cardboardStuff = SceneKit::Panel(canvas, "CanvasCardboardStuff", Area::Whole(), Color::Clear());
    // Under the wait panel: what stays where no viewer fits once the wait panel is hidden, with the
    // way back to the start scene.
    SceneObject& noCardboard = SceneKit::Panel(cardboardStuff, "PanelNoCardboard", Area::Band(0.2f, 0.8f, 100), kPanel);
    SceneKit::Label(noCardboard, "lbl_no_cardboard", Area::Band(0.5f, 0.9f, 20), "No viewer fits this device", 48);
    SceneKit::Target(noCardboard, "btnCloseNoCardboardPanel", {{0.35f, 0.1f}, {0.65f, 0.35f}},
                     ButtonId::Button_CloseNoCardboardPanel, "lbl_close", &controller);
    SceneObject& cardboardWait =
        SceneKit::Panel(cardboardStuff, "PanelCardboardWait", Area::Band(0.2f, 0.8f, 100), kPanel);
    SceneKit::Label(cardboardWait, "lbl_cardboard_wait", Area::Band(0.5f, 0.9f, 20), "Put the phone in the viewer", 48);
    // Not under the viewer's panels: the catalog state hides those and shows this one.
    SceneObject& recenter = SceneKit::Panel(canvas, "PanelCardboardRecenter", {{0.35f, 0.02f}, {0.65f, 0.12f}}, kPanel);
    SceneKit::Target(recenter, "btnRecenter", Area::Whole(), ButtonId::Button_Recenter, "lbl_recenter", &controller);

    SceneObject& download = SceneKit::Panel(canvas, "PanelDownloadContents", Area::Band(0.2f, 0.8f, 100), kPanel);
    SceneKit::Label(download, "lbl_download_question", Area::Band(0.55f, 0.9f, 20),
                    "Copy every film to this device to watch them without a connection?", 40);
    SceneKit::Target(download, "btnContentsDownload", {{0.1f, 0.1f}, {0.45f, 0.4f}}, ButtonId::Button_ContentsDownload,
                     "lbl_download", &controller);
    SceneKit::Target(download, "btnContentsStreaming", {{0.55f, 0.1f}, {0.9f, 0.4f}},
                     ButtonId::Button_ContentsStreaming, "lbl_streaming", &controller);

    SceneObject& progress = SceneKit::Panel(canvas, "ProgressBarDownloadContents", Area::Band(0.4f, 0.6f, 200), kPanel);
    Image& bar = SceneKit::ProgressBar(progress, "prgVideoDownload", Area::Band(0.1f, 0.45f, 20), 0);
    Text& progressLine = SceneKit::Label(progress, "txtVideoDownloadProgress", Area::Band(0.5f, 0.95f, 10), "", 40);

    SceneObject& quit = SceneKit::Panel(canvas, "PanelQuit", Area::Band(0.3f, 0.7f, 300), kPanel);
    SceneKit::Label(quit, "lbl_quit_question", Area::Band(0.5f, 0.9f, 20), "Quit Quenby?", 48);
    SceneObject& controllerInactive =
        SceneKit::Panel(canvas, "PanelControllerInactive", Area::Band(0.3f, 0.7f, 300), kPanel);
    SceneKit::Label(controllerInactive, "lbl_controller_inactive", Area::Whole(), "Controller not connected", 48);
    SceneObject& noNetwork = SceneKit::Panel(canvas, "PanelNoNetwork", Area::Band(0.3f, 0.7f, 200), kPanel);
    SceneKit::Label(noNetwork, "lbl_no_network_title", Area::Band(0.55f, 0.9f, 20), "No connection", 56);
    Text& countdown = SceneKit::Label(noNetwork, "txtNoNetworkCountdown", Area::Band(0.1f, 0.45f, 20), "", 48);

    Text& messages = SceneKit::Label(canvas, "txtMessages", Area::Band(0.0f, 0.08f, 10), "", 36);
    Text& failureCause = SceneKit::Label(canvas, "txtFailureCause", Area::Band(0.08f, 0.16f, 10), "", 28);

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
