#include "input/GazeTimeInput.h"

#include <algorithm>
#include <stdexcept>

#include "input/InputManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Image.h"

namespace Quenby {

namespace {
// A gaze that turned less than this since the last click (or the start) has not moved.
constexpr float kStillDegrees = 2;

void SetActive(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

void GazeTimeInput::InitializeUI(bool bImmediate) {
    BaseInput::InitializeUI(bImmediate);
    Restart(true);
}

void GazeTimeInput::FinalizeUI(bool bImmediate) {
    BaseInput::FinalizeUI(bImmediate);
    Restart(false);
}

void GazeTimeInput::Restart(bool reticleOn) {
    Platform::SceneObject* timer = m_VRreticleTimer.Get();
    Platform::Image* image = timer ? timer->GetComponent<Platform::Image>() : nullptr;
    m_imgReticleTimer = image ? image->GetHandle<Platform::Image>() : Platform::Handle<Platform::Image>();
    SetActive(m_cnvReticle, reticleOn);
    SetFSMState(EntityState::_VRPOINTER_State, EntityState::VRPOINTER_Out);
    m_reticleTimer = 0;
    if (image) image->fillAmount = 0;
    if (Platform::SceneObject* camera = m_mainCamera.Get()) m_stillForward = camera->GetTransform().Forward();
    m_gazeMoved = false;
}

void GazeTimeInput::Update() {
    if (!m_active) return;
    Platform::Guard([&] {
        Platform::SceneObject* camera = m_mainCamera.Get();
        if (!camera) throw std::runtime_error("GazeTimeInput: no camera to look from (m_mainCamera)");
        PlaceReticle();
        const Platform::Vec3 forward = camera->GetTransform().Forward();
        if (Platform::Angle(forward, m_stillForward) > kStillDegrees) m_gazeMoved = true;
        Report(EntityMessage::INPUTMANAGER_SetCustomRay, forward);
        if (Platform::SceneObject* reticle = m_cnvReticle.Get())
            Report(EntityMessage::INPUTMANAGER_SetCursorPosition, reticle->GetTransform().Position());
        if (InputManager::m_targetChanged) {
            SetFSMState(EntityState::_VRPOINTER_State, DwellOnNewTarget());
            InputManager::m_targetChanged = false;
            // A new target restarts the dwell from the beginning, not from the time left over.
            m_reticleTimer = 0;
        }
        Platform::Image* image = m_imgReticleTimer.Get();
        float fill = image ? image->fillAmount.Get() : 0;
        bool click = AdvanceDwell(fill);
        if (image) image->fillAmount = fill;
        Report(EntityMessage::INPUTMANAGER_SetTouch, click);
    });
}

void GazeTimeInput::PlaceReticle() {
    Platform::Transform& camera = m_mainCamera.Get()->GetTransform();
    Platform::SceneObject* reticle = m_cnvReticle.Get();
    auto hit = GetEngine().GetPhysics().Raycast({camera.Position(), camera.Forward()}, 2 * m_defaultDistance);
    float distance = hit ? std::clamp(hit->distance, m_minDistance, m_defaultDistance) : m_defaultDistance;
    if (!reticle) return;
    reticle->GetTransform().SetPosition(camera.Position() + camera.Forward() * distance);
    reticle->GetTransform().SetRotation(camera.Rotation());
    reticle->SetActive(hit && m_visibility);
}

EntityState GazeTimeInput::DwellOnNewTarget() {
    Platform::SceneObject* target = InputManager::m_currentTarget.Get();
    Platform::SceneObject* clicked = m_lastClickedTarget.Get();
    // Hidden under the gaze (a film playing over the room), the clicked target has not been left.
    if (clicked && target != clicked && clicked->ActiveInHierarchy()) m_lastClickedTarget = {};
    if (!target) return EntityState::VRPOINTER_Out;
    if (target == m_lastClickedTarget.Get() || !m_gazeMoved) return EntityState::VRPOINTER_Selected;
    return EntityState::VRPOINTER_PreSelection;
}

bool GazeTimeInput::AdvanceDwell(float& fill) {
    const float dt = GetEngine().DeltaTime();
    switch (Dwell()) {
        case EntityState::VRPOINTER_PreSelection:
            if (m_reticleTimer < m_delayPeriod) {
                m_reticleTimer += dt;
            } else {
                m_reticleTimer = 0;
                SetFSMState(EntityState::_VRPOINTER_State, EntityState::VRPOINTER_Selecting);
            }
            fill = 0;
            return false;
        case EntityState::VRPOINTER_Selecting:
            if (m_reticleTimer < m_selectionPeriod) {
                m_reticleTimer += dt;
                fill = m_reticleTimer / m_selectionPeriod;
                return false;
            }
            m_lastClickedTarget = InputManager::m_currentTarget;
            m_stillForward = m_mainCamera.Get()->GetTransform().Forward();
            m_gazeMoved = false;
            SetFSMState(EntityState::_VRPOINTER_State, EntityState::VRPOINTER_Selected);
            m_reticleTimer = 0;
            fill = 0;
            return true;
        case EntityState::VRPOINTER_Out:
        case EntityState::VRPOINTER_Selected:
            m_reticleTimer = 0;
            fill = 0;
            return false;
        default:
            return false;
    }
}

}  // namespace Quenby
