#include "scenes/ModalitySelectorScene.h"

#include "scenes/Captions.h"

#include "app/ModalityManager.h"
#include "input/MyButton2D.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/Theme.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
// A choice: its icon and name, and under them one line saying what it is (the caption of `whatId`);
// calls `click`.
Platform::Button& ChoiceButton(SceneObject& parent, const std::string& name, Area area, const std::string& label,
                               const std::string& whatId, ControlStyle style, std::function<void()> click) {
    SceneObject& object = SceneKit::Element(parent, name, area);
    SceneKit::Dress(object, "", style);
    object.GetComponent<Image>()->shadow = Theme::Elevation::kCard;
    Text& caption = SceneKit::Label(object, label, {{0, 0.45f}, {1, 1}, Theme::Space::kL}, Captions::For(label),
                                    Theme::Type::kHeadline);
    Text& line = SceneKit::Label(object, whatId, {{0, 0}, {1, 0.5f}, Theme::Space::kL}, "", Theme::Type::kLabel);
    line.color = style == ControlStyle::Primary ? Theme::kOnAccent : Theme::kTextSecondary;
    if (style == ControlStyle::Primary) caption.color = Theme::kOnAccent;
    auto& button = object.AddComponent<Platform::Button>();
    button.onClick.AddListener(std::move(click));
    return button;
}
}  // namespace

void ModalitySelectorScene::Build(Scene& scene) {
    SceneKit::Foundation(scene);
    SceneObject& canvas = SceneKit::ScreenCanvas(scene, "CanvasModality", {1080, 1920});
    auto& manager = scene.CreateRoot("ModalityManager").AddComponent<ModalityManager>();
    Handle<ModalityManager> handle = manager.GetHandle<ModalityManager>();
    auto call = [handle](void (ModalityManager::*member)()) {
        return [handle, member] {
            if (ModalityManager* m = handle.Get()) (m->*member)();
        };
    };

    SceneObject& info = SceneKit::Panel(canvas, "CanvasInfo", Area::Whole(), Theme::kBackground);
    SceneKit::Label(info, "lbl_starting", Area::Band(0.45f, 0.55f, Theme::Space::kXl), "Starting...",
                    Theme::Type::kHeadline);
    // A tap while it waits is kept: the welcome that follows ends at once.
    info.GetComponent<Image>()->raycastTarget = true;
    info.AddComponent<Platform::Button>().onClick.AddListener(call(&ModalityManager::Callback_ButtonWelcome));

    SceneObject& main = SceneKit::Panel(canvas, "CanvasMain", Area::Whole(), Theme::kBackground);
    SceneKit::Label(main, "lbl_choose", Area::Band(0.7f, 0.8f, Theme::Space::kXl), "How do you want to watch?",
                    Theme::Type::kHeadline);
    ChoiceButton(main, "btnSmartphone", {{0.1f, 0.5f}, {0.9f, 0.64f}}, "lbl_smartphone", "lbl_smartphone_what",
                 ControlStyle::Primary, call(&ModalityManager::Callback_ButtonSmartphone));
    Platform::Button& cardboard =
        ChoiceButton(main, "btnCardboard", {{0.1f, 0.31f}, {0.9f, 0.45f}}, "lbl_cardboard", "lbl_cardboard_what",
                     ControlStyle::Secondary, call(&ModalityManager::Callback_ButtonCardboard));
    auto& back = cardboard.Object().AddComponent<MyButton2D>();
    Image& mark =
        SceneKit::Picture(cardboard.Object(), "CardboardHighlight", {{0.3f, 0}, {0.7f, 0.04f}}, Theme::kAccent);
    mark.cornerRadius = Theme::Radius::kPill;
    back.m_highlight = mark.Object().GetHandle();
    cardboard.onClick.AddListener([b = back.GetHandle<MyButton2D>()] {
        if (MyButton2D* highlight = b.Get()) highlight->Callback_OnClick();
    });
    SceneObject& quit = SceneKit::Element(main, "btnQuit", {{0.3f, 0.08f}, {0.7f, 0.14f}});
    SceneKit::Dress(quit, "lbl_quit", ControlStyle::Quiet);
    quit.AddComponent<Platform::Button>().onClick.AddListener(call(&ModalityManager::Callback_Quit));

    SceneObject& welcome = SceneKit::Panel(canvas, "PanelWelcome", Area::Whole(), Theme::kBackground);
    SceneKit::Label(welcome, "lbl_welcome", Area::Band(0.45f, 0.55f, Theme::Space::kXl), "Quenby",
                    Theme::Type::kDisplay);
    // A tap anywhere on the welcome panel ends it.
    welcome.GetComponent<Image>()->raycastTarget = true;
    welcome.AddComponent<Platform::Button>().onClick.AddListener(call(&ModalityManager::Callback_ButtonWelcome));

    manager.m_pnlWelcome = welcome.GetHandle();
    manager.m_btnCardboard = cardboard.GetHandle<Platform::Button>();
    manager.m_btnCardboardBack = back.GetHandle<MyButton2D>();
    manager.m_cnvMain = main.GetHandle();
    manager.m_cnvInfo = info.GetHandle();
}

}  // namespace Quenby
