#include "platform/ui/Button.h"

namespace Quenby::Platform {

void Button::SetInteractable(bool interactable) {
    if (interactable == m_interactable) return;
    m_interactable = interactable;
    onStateChanged.Invoke();
}

void Button::OnPointerClick() {
    if (m_interactable && IsActiveAndEnabled()) onClick.Invoke();
}

}  // namespace Quenby::Platform
