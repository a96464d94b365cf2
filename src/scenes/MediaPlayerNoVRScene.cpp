#include "scenes/MediaPlayerNoVRScene.h"

#include "app/GameManagerNoVR.h"
#include "input/MyButton.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/Theme.h"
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
}  // namespace

void MediaPlayerNoVRScene::Build(Scene& scene) {
    SceneKit::Foundation(scene);
    SceneObject& canvas = SceneKit::ScreenCanvas(scene, "CanvasNoVR", kReference);

    SceneObject& welcome = SceneKit::Panel(canvas, "PanelWelcome", Area::Whole(), Theme::kBackground);
    SceneKit::Label(welcome, "lbl_welcome", Area::Band(0.55f, 0.7f, Theme::Space::kXl), "Quenby",
                    Theme::Type::kDisplay);
    SceneObject& waitTrail2 = SceneKit::Element(canvas, "WaitTrail2", {{0.45f, 0.35f}, {0.55f, 0.4f}});
    SceneKit::Picture(waitTrail2, "Dot", Area::Whole(), Theme::kAccent).ringWidth = Theme::Space::kS;
    waitTrail2.AddComponent<WaitTrail>();
    waitTrail2.AddComponent<CanvasGroup>();

    SceneObject& noNetwork = SceneKit::Panel(canvas, "PanelNoNetwork", Area::Whole(), Theme::kBackground);
    SceneKit::Label(noNetwork, "lbl_no_network_title", Area::Band(0.55f, 0.65f, Theme::Space::kXl), "No connection",
                    Theme::Type::kHeadline);
    Text& countdown = SceneKit::Label(noNetwork, "txtNoNetworkCountdown", Area::Band(0.45f, 0.55f, Theme::Space::kXl),
                                      "", Theme::Type::kTitle);

    // At the right end of the catalog's bar, at the height of its buttons; under the modal panels,
    // whose backdrop dims it as it dims the catalog.
    MyButton& cardboard = SceneKit::Button(canvas, "btnCardboard", {{0.8f, 0.9384f}, {0.99f, 0.9916f}},
                                           ButtonId::Button_Cardboard, "lbl_cardboard", nullptr, ControlStyle::Primary);
    auto& cardboardButton = cardboard.Object().AddComponent<Platform::Button>();

    SceneObject& quit = SceneKit::Modal(canvas, "PanelQuit", Area::Band(0.38f, 0.62f, Theme::Space::kXxl));
    SceneKit::Label(quit, "lbl_quit_question", Area::Band(0.55f, 0.9f, Theme::Space::kL), "Quit Quenby?",
                    Theme::Type::kHeadline);
    SceneObject& ratings = SceneKit::Modal(canvas, "PanelRatings", Area::Band(0.3f, 0.7f, Theme::Space::kXxl));
    SceneObject& myVote = SceneKit::Modal(canvas, "PanelMyVote", Area::Band(0.33f, 0.67f, Theme::Space::kXxl));
    // A touch on a modal's card or its backdrop that misses the modal's controls is the modal's:
    // nothing behind it answers.
    for (SceneObject* modal : {&quit, &ratings, &myVote}) modal->GetComponent<Image>()->raycastTarget = true;

    Text& messages =
        SceneKit::Label(canvas, "txtMessages", Area::Band(0.02f, 0.07f, Theme::Space::kL), "", Theme::Type::kBody);
    Text& failureCause =
        SceneKit::Label(canvas, "txtFailureCause", Area::Band(0.08f, 0.16f, Theme::Space::kL), "", Theme::Type::kLabel);

    SceneObject& controllerObject = scene.CreateRoot("GameManagerNoVR");
    SceneObject& uiObject = scene.CreateRoot("UImanager");
    // The UI manager starts before the controller, so the panel table exists when the controller
    // asks for its first panels.
    UImanager& ui = uiObject.AddComponent<UImanager>();
    GameManagerNoVR& controller = controllerObject.AddComponent<GameManagerNoVR>();
    controller.m_bDebug = true;
    controller.m_txtNoNetworkCountdown = countdown.GetHandle<Text>();
    controller.m_txtFailureCause = failureCause.GetHandle<Text>();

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

    PhoneCatalogKit::Build(scene, canvas, cardboard.Object());
    for (SceneObject* panel : {&noNetwork, &quit, &ratings, &myVote}) panel->SetActive(false);
    PlaybackSceneKit::Build(scene, canvas, PlaybackLayout::Phone);
}

}  // namespace Quenby
