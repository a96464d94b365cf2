#pragma once
// A clickable interface element: a click on its object (see EventSystem) invokes `onClick` while
// the button is interactable and enabled. What shows the button's state (a control's look) listens
// to `onStateChanged` instead of asking every frame.

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIEvent.h"

namespace Quenby::Platform {

class Button : public Component, public PointerHandler {
public:
    UIEvent<> onClick;
    // The button became interactable or not, or was switched on or off (its object shown or
    // hidden included).
    UIEvent<> onStateChanged;

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);

    void OnPointerClick() override;

protected:
    void OnEnable() override { onStateChanged.Invoke(); }
    void OnDisable() override { onStateChanged.Invoke(); }

private:
    bool m_interactable = true;
};

}  // namespace Quenby::Platform
