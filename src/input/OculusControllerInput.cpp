#include "input/OculusControllerInput.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "input/InputManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace Quenby {

namespace {
void SetActive(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

bool OculusControllerInput::ControllerIsConnected() const { return GetEngine().GetInput().Controller().connected; }

void OculusControllerInput::ShowController(bool on) {
    SetActive(m_controllerRoot, on);
    SetActive(m_cnvReticle, on);
}

void OculusControllerInput::InitializeUI(bool bImmediate) {
    BaseInput::InitializeUI(bImmediate);
    InputManager::m_touchPeriod = 0.4f;
    SetFSMState(EntityState::_VRPOINTER_State, EntityState::VRPOINTER_Out);
    if (Platform::SceneObject* controller = m_controller.Get())
        m_elbowInitialHeight = controller->GetTransform().Position().y;
}

void OculusControllerInput::FinalizeUI(bool bImmediate) {
    BaseInput::FinalizeUI(bImmediate);
    ShowController(false);
    m_bLongBack = false;
    m_longBackTimer = 0;
    m_swipeInProgress = false;
}

void OculusControllerInput::Update() {
    if (!m_active) return;
    Platform::Guard([&] {
        const Platform::Input& input = GetEngine().GetInput();
        const Platform::GameController& pad = input.Controller();
        m_controllerIsConnected = pad.connected || input.PointerPresent();
        if (pad.connected) {
            ShowController(m_visibility);
            Point(pad.aim);
            Report(EntityMessage::INPUTMANAGER_SetTouch, pad.trigger);
            Report(EntityMessage::INPUTMANAGER_SetSwipe, Swipe(pad.leftStick));
            Back(pad.back);
        } else if (input.PointerPresent()) {
            FollowMouse();
        } else {
            ReportNothing();
        }
    });
}

void OculusControllerInput::ReportNothing() {
    ShowController(false);
    m_swipeInProgress = false;
    Back(false);
    Report(EntityMessage::INPUTMANAGER_SetTouch, false);
    Report(EntityMessage::INPUTMANAGER_SetSwipe, SwipeType::None);
}

void OculusControllerInput::FollowMouse() {
    const Platform::Input& input = GetEngine().GetInput();
    Platform::SceneObject* cameraObject = m_mainCamera.Get();
    Platform::Camera* camera = cameraObject ? cameraObject->GetComponent<Platform::Camera>() : nullptr;
    if (!camera) throw std::runtime_error("OculusControllerInput: no camera to point the mouse through (m_mainCamera)");
    SetActive(m_controllerRoot, false);
    SetActive(m_cnvReticle, m_visibility);
    const Platform::Vec2 pointer = input.PointerPosition();
    const Platform::Vec3 origin = camera->GetTransform().Position();
    const Platform::Vec3 direction =
        (camera->ScreenToWorldPoint({pointer.x, pointer.y, m_defaultDistance}) - origin).Normalized();
    PointAlong({origin, direction}, Platform::Quat::LookRotation(direction));

    if (input.PointerButtonDown(0)) {
        m_pressPosition = pointer;
        m_dragged = false;
    }
    SwipeType swipe = SwipeType::None;
    if (input.PointerButton(0) && !m_dragged) {
        const float dx = pointer.x - m_pressPosition.x;
        if (std::fabs(dx) > m_dragSwipePixels) {
            m_dragged = true;
            swipe = dx < 0 ? SwipeType::Left : SwipeType::Right;
        }
    }
    const float sideways = input.ScrollWheelSideways();
    if (sideways != 0) swipe = sideways > 0 ? SwipeType::Left : SwipeType::Right;
    Report(EntityMessage::INPUTMANAGER_SetTouch, input.PointerButtonUp(0) && !m_dragged);
    Report(EntityMessage::INPUTMANAGER_SetSwipe, swipe);
    Back(input.BackKeyHeld());
}

void OculusControllerInput::Point(const Platform::Quat& aim) {
    Platform::SceneObject* controller = m_controller.Get();
    Platform::Vec3 origin = controller ? controller->GetTransform().Position() : Platform::Vec3::Zero();
    if (controller) controller->GetTransform().SetRotation(aim);
    PointAlong({origin, aim * Platform::Vec3::Forward()}, aim);
}

void OculusControllerInput::PointAlong(const Platform::Ray& ray, const Platform::Quat& rotation) {
    m_controllerRotation = rotation;
    Report(EntityMessage::INPUTMANAGER_SetCustomRay, ray);
    auto hit = GetEngine().GetPhysics().Raycast(ray, 2 * m_defaultDistance);
    float distance = hit ? std::clamp(hit->distance, m_minDistance, m_defaultDistance) : m_defaultDistance;
    Platform::Vec3 cursor = ray.origin + ray.direction * distance;
    if (Platform::SceneObject* reticle = m_reticle.Get()) {
        reticle->GetTransform().SetPosition(cursor);
        reticle->GetTransform().SetRotation(rotation);
        reticle->SetActive(hit && m_visibility);
    }
    Report(EntityMessage::INPUTMANAGER_SetCursorPosition, cursor);
}

SwipeType OculusControllerInput::Swipe(Platform::Vec2 stick) {
    if (!m_swipeInProgress && std::fabs(stick.x) > m_swipeTolerance) {
        m_swipeInProgress = true;
        m_startSwipePos = stick;
    } else if (m_swipeInProgress && std::fabs(stick.x) <= m_swipeTolerance) {
        m_swipeInProgress = false;
    }
    if (!m_swipeInProgress) return SwipeType::None;
    return m_startSwipePos.x < 0 ? SwipeType::Left : SwipeType::Right;
}

void OculusControllerInput::Back(bool held) {
    if (!held) {
        m_longBackTimer = 0;
        m_bLongBack = false;
        return;
    }
    m_longBackTimer += GetEngine().DeltaTime();
    if (m_longBackTimer >= m_longBackTime && !m_bLongBack) {
        m_bLongBack = true;
        EntityDB::SendMessage(EntityType::BROADCAST, "", EntityMessage::INPUTMANAGER_OculusBack);
    }
}

}  // namespace Quenby
