#pragma once
// A pointer target: an object the pointer can enter, leave and click. The input manager calls
// the callbacks as its current target changes and on a touch-down; each one logs, switches the
// highlight and sends UI_Enter, UI_Exit or UI_Click with this target as data, at once:
// to the entity to notify (its class and object name) when there is one, otherwise to every
// entity ("BROADCAST"). A click with an entity to notify plays the click sound first.
//
// As a pointer handler it makes its object selectable by the event system; it reacts to no
// pointer event by itself (the input manager, or the scene's button binding, calls it).

#include <cstdint>

#include "framework/EntityMessage.h"
#include "framework/Enumerations.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/PointerHandler.h"

namespace Quenby {

class BaseEntity;

class InputTarget : public Platform::Component, public Platform::PointerHandler {
public:
    ButtonId m_type = ButtonId::Button_Generic;
    std::int32_t m_id = 0;
    Platform::Handle<Platform::SceneObject> m_highlight;
    Platform::Handle<BaseEntity> m_entityToNotify;

    void Callback_OnEnter();
    void Callback_OnExit();
    void Callback_OnClick();

protected:
    void Start() override;
    // Its look shows whether it is switched on.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Highlight(bool on);
    void Send(EntityMessage msg);
};

}  // namespace Quenby
