#include "scenes/MediaPlayerNoVRScene.h"

#include "app/GameManagerNoVR.h"
#include "input/MyButton.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/UImanager.h"
#include "presentation/WaitTrail.h"
#include "scenes/PhoneCatalogKit.h"
#include "scenes/PlaybackSceneKit.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
// Portrait phone layout, in reference units of a 1080 x 1920 screen.
constexpr Vec2 kReference{1080, 1920};
const Color kPanel{0.08f, 0.09f, 0.12f, 0.92f};
}  // namespace

void MediaPlayerNoVRScene::Build(Scene& scene) {
    SceneKit::Foundation(scene);
    SceneObject& canvas = SceneKit::ScreenCanvas(scene, "CanvasNoVR", kReference);

    SceneObject& welcome = SceneKit::Panel(canvas, "PanelWelcome", Area::Whole(), kPanel);
    SceneKit::Label(welcome, "lbl_welcome", Area::Band(0.55f, 0.7f, 40), "Quenby", 96);
    SceneObject& waitTrail2 = SceneKit::Element(canvas, "WaitTrail2", {{0.45f, 0.35f}, {0.55f, 0.4f}});
    SceneKit::Picture(waitTrail2, "Dot", Area::Whole(), Color::White());
    waitTrail2.AddComponent<WaitTrail>();
    waitTrail2.AddComponent<CanvasGroup>();

    SceneObject& noNetwork = SceneKit::Panel(canvas, "PanelNoNetwork", Area::Whole(), kPanel);
    SceneKit::Label(noNetwork, "lbl_no_network_title", Area::Band(0.55f, 0.65f, 40), "No connection", 64);
    Text& countdown = SceneKit::Label(noNetwork, "txtNoNetworkCountdown", Area::Band(0.45f, 0.55f, 40), "", 48);

    SceneObject& quit = SceneKit::Panel(canvas, "PanelQuit", Area::Band(0.35f, 0.65f, 60), kPanel);
    SceneKit::Label(quit, "lbl_quit_question", Area::Band(0.6f, 0.9f, 20), "Quit Quenby?", 56);
    SceneObject& ratings = SceneKit::Panel(canvas, "PanelRatings", Area::Band(0.3f, 0.7f, 40), kPanel);
    SceneObject& myVote = SceneKit::Panel(canvas, "PanelMyVote", Area::Band(0.3f, 0.7f, 40), kPanel);

    Text& messages = SceneKit::Label(canvas, "txtMessages", Area::Band(0.02f, 0.08f, 20), "", 40);
    Text& failureCause = SceneKit::Label(canvas, "txtFailureCause", Area::Band(0.08f, 0.16f, 20), "", 32);

    SceneObject& controllerObject = scene.CreateRoot("GameManagerNoVR");
    SceneObject& uiObject = scene.CreateRoot("UImanager");
    // The UI manager starts before the controller, so the panel table exists when the controller
    // asks for its first panels.
    UImanager& ui = uiObject.AddComponent<UImanager>();
    GameManagerNoVR& controller = controllerObject.AddComponent<GameManagerNoVR>();
    controller.m_bDebug = true;
    controller.m_txtNoNetworkCountdown = countdown.GetHandle<Text>();
    controller.m_txtFailureCause = failureCause.GetHandle<Text>();

    MyButton& cardboard = SceneKit::Button(canvas, "btnCardboard", {{0.8f, 0.92f}, {0.97f, 0.98f}},
                                           ButtonId::Button_Cardboard, "lbl_cardboard", nullptr);
    auto& cardboardButton = cardboard.Object().AddComponent<Platform::Button>();
    controller.m_btnCardboard = cardboardButton.GetHandle<Platform::Button>();
    controller.m_imgCardboardLogo = cardboard.Object().GetComponent<Image>()->GetHandle<Image>();

    ui.m_txtMessages = messages.GetHandle<Text>();
    ui.m_waitTrail2 = waitTrail2.GetHandle();
    ui.m_pnlNoNetwork = noNetwork.GetHandle();
    ui.m_pnlWelcome = welcome.GetHandle();
    ui.m_pnlQuit = quit.GetHandle();
    ui.m_pnlRatings = ratings.GetHandle();
    ui.m_pnlMyVote = myVote.GetHandle();
    ui.m_cnvCatalog = canvas.GetHandle();

    PhoneCatalogKit::Build(scene, canvas);
    for (SceneObject* panel : {&noNetwork, &quit, &ratings, &myVote}) panel->SetActive(false);
    PlaybackSceneKit::Build(scene, canvas, PlaybackLayout::Phone);
}

}  // namespace Quenby
