#include "input/InputTarget.h"

#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "input/TargetLook.h"
#include "platform/core/SceneObject.h"
#include "presentation/SoundManager.h"
#include "util/Utils.h"

namespace Quenby {

void InputTarget::Start() { Highlight(false); }

void InputTarget::OnEnable() {
    if (auto* look = Object().GetComponent<TargetLook>()) look->TargetChanged();
}

void InputTarget::OnDisable() {
    if (auto* look = Object().GetComponent<TargetLook>()) look->TargetChanged();
}

void InputTarget::Highlight(bool on) {
    if (Platform::SceneObject* highlight = m_highlight.Get()) highlight->SetActive(on);
    if (auto* look = Object().GetComponent<TargetLook>()) look->SetHovered(on);
}

void InputTarget::Send(EntityMessage msg) {
    if (BaseEntity* entity = m_entityToNotify.Get())
        EntityDB::SendMessage(entity->TypeName(), entity->EntityName(), msg, MessageData(*this));
    else
        EntityDB::SendMessage(EntityType::BROADCAST, "", msg, MessageData(*this));
}

void InputTarget::Callback_OnEnter() {
    Utils::DebugLog("Enter " + Object().Name());
    Highlight(true);
    Send(EntityMessage::UI_Enter);
}

void InputTarget::Callback_OnExit() {
    Utils::DebugLog("Exit " + Object().Name());
    Highlight(false);
    Send(EntityMessage::UI_Exit);
}

void InputTarget::Callback_OnClick() {
    Utils::DebugLog("Click " + Object().Name());
    if (auto* look = Object().GetComponent<TargetLook>()) look->Pressed();
    if (m_entityToNotify) SoundManager::PlaySound(SoundId::Click);
    Send(EntityMessage::UI_Click);
}

}  // namespace Quenby
