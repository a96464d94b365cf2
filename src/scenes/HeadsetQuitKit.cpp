#include "scenes/HeadsetQuitKit.h"

#include <stdexcept>

#include "app/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "presentation/Theme.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

void HeadsetQuitKit::Build(SceneObject& canvas, GameManager& controller, BaseEntity& catalog) {
    SceneObject* quit = canvas.Find("PanelQuit");
    if (!quit) throw std::logic_error("headset scene: no \"PanelQuit\" under " + canvas.Name());
    SceneKit::TapTarget(*quit, "btnQuitConfirm", {{0.08f, 0.1f}, {0.48f, 0.4f}}, ButtonId::Button_Quit, "lbl_quit",
                        &catalog, ControlStyle::Primary);
    SceneKit::TapTarget(*quit, "btnCancelQuit", {{0.52f, 0.1f}, {0.92f, 0.4f}}, ButtonId::Button_CancelQuit,
                        "lbl_cancel", &catalog);

    // The close button of the flat window, a round icon in the canvas's corner.
    SceneObject& flat = SceneKit::Element(canvas, "btnQuit", {{0.86f, 0.8f}, {0.92f, 0.9f}});
    SceneKit::Dress(flat, "", ControlStyle::Icon);
    flat.GetComponent<Image>()->color = Theme::kRaised;
    SceneKit::Label(flat, "lbl_quit_short", Area::Whole(), Theme::Icon::kClose, Theme::Type::kTitle);
    flat.AddComponent<Platform::Button>().onClick.AddListener(
        [handle = controller.GetHandle<GameManager>(), name = flat.Name()] {
            if (GameManager* c = handle.Get()) c->Callback_2DButtonClick(name);
        });
}

}  // namespace Quenby
