#include "scenes/ModalitySelectorScene.h"

#include "scenes/Captions.h"

#include "app/ModalityManager.h"
#include "input/MyButton2D.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
const Color kPanel{0.08f, 0.09f, 0.12f, 1};
const Color kButton{0.18f, 0.32f, 0.52f, 1};
const Color kHighlight{0.95f, 0.75f, 0.2f, 1};

// A labelled interface button calling `click`.
Platform::Button& ChoiceButton(SceneObject& parent, const std::string& name, Area area, const std::string& label,
                               std::function<void()> click) {
    SceneObject& object = SceneKit::Element(parent, name, area);
    object.AddComponent<Image>().color = kButton;
    SceneKit::Label(object, label, Area::Whole(), Captions::For(label), 48);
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

    SceneObject& info = SceneKit::Panel(canvas, "CanvasInfo", Area::Whole(), kPanel);
    SceneKit::Label(info, "lbl_starting", Area::Band(0.45f, 0.55f, 40), "Starting...", 56);
    // A tap while it waits is kept: the welcome that follows ends at once.
    info.GetComponent<Image>()->raycastTarget = true;
    info.AddComponent<Platform::Button>().onClick.AddListener(call(&ModalityManager::Callback_ButtonWelcome));

    SceneObject& main = SceneKit::Panel(canvas, "CanvasMain", Area::Whole(), kPanel);
    SceneKit::Label(main, "lbl_choose", Area::Band(0.7f, 0.8f, 40), "How do you want to watch?", 56);
    ChoiceButton(main, "btnSmartphone", {{0.15f, 0.5f}, {0.85f, 0.62f}}, "lbl_smartphone",
                 call(&ModalityManager::Callback_ButtonSmartphone));
    Platform::Button& cardboard = ChoiceButton(main, "btnCardboard", {{0.15f, 0.33f}, {0.85f, 0.45f}}, "lbl_cardboard",
                                               call(&ModalityManager::Callback_ButtonCardboard));
    auto& back = cardboard.Object().AddComponent<MyButton2D>();
    back.m_highlight = SceneKit::Picture(cardboard.Object(), "CardboardHighlight", Area::Band(0, 0.06f), kHighlight)
                           .Object()
                           .GetHandle();
    cardboard.onClick.AddListener([b = back.GetHandle<MyButton2D>()] {
        if (MyButton2D* highlight = b.Get()) highlight->Callback_OnClick();
    });
    ChoiceButton(main, "btnQuit", {{0.35f, 0.08f}, {0.65f, 0.16f}}, "lbl_quit", call(&ModalityManager::Callback_Quit));

    SceneObject& welcome = SceneKit::Panel(canvas, "PanelWelcome", Area::Whole(), kPanel);
    SceneKit::Label(welcome, "lbl_welcome", Area::Band(0.45f, 0.55f, 40), "Quenby", 96);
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
