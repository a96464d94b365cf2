#include "playback/Camera360Manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/EntityDB.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "util/Utils.h"

namespace Quenby {

using Platform::Quat;
using Platform::Vec2;
using Platform::Vec3;

namespace {

// A tap this low on the screen (fraction of its height) belongs to the controls under it.
constexpr float kBottomBand = 0.25f;

bool IsZero(Vec3 v) { return Dot(v, v) < 1e-10f; }

}  // namespace

Quat Camera360Manager::ConvertRotation(Quat q) { return {q.x, q.y, -q.z, -q.w}; }

Quat Camera360Manager::GetRotFix() const { return Quat::Identity(); }

Platform::Camera& Camera360Manager::Camera360() const {
    Platform::Camera* camera = m_camera360.Get();
    if (!camera) throw std::runtime_error("Camera360Manager: the scene gives no 360 camera");
    return *camera;
}

void Camera360Manager::SetCameraShown(bool shown) const { Camera360().Object().SetActive(shown); }

void Camera360Manager::Start() {
    BaseEntity::Start();
    Activate(true);
}

void Camera360Manager::InitializeUI(bool) {
    Platform::Guard([&] {
        m_touchStartPos.emplace();
        m_initialFov = Camera360().fieldOfView;
        InitializeData();
    });
    SetFSMState(EntityState::_CAMERA360MANAGER_State, EntityState::CAMERA360MANAGER_Inactive);
}

void Camera360Manager::InitializeState() {
    Platform::Guard([&] {
        switch (GetFSMState(EntityState::_CAMERA360MANAGER_State, FSMstate::Current)) {
            case EntityState::CAMERA360MANAGER_Inactive:
                SetCameraShown(false);
                break;
            case EntityState::CAMERA360MANAGER_Active:
                InitializeData();
                SetCameraShown(true);
                break;
            default:
                break;
        }
    });
}

void Camera360Manager::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Activate:
                m_viewTipe = data.As<ViewType>();
                SetFSMState(EntityState::_CAMERA360MANAGER_State, EntityState::CAMERA360MANAGER_Active);
                break;
            case EntityMessage::GENERIC_Deactivate:
                SetFSMState(EntityState::_CAMERA360MANAGER_State, EntityState::CAMERA360MANAGER_Inactive);
                break;
            default:
                break;
        }
    });
}

void Camera360Manager::ResetBaseOrientation() {
    m_baseRotFix = GetRotFix();
    m_baseRot = m_baseRotFix * m_baseIdentityRot;
}

void Camera360Manager::UpdateCalibration(bool onlyHorizontal) {
    Quat attitude = GetEngine().GetInput().GyroscopeAttitude();
    if (!onlyHorizontal) {
        m_gyroCalibrationRot = attitude;
        return;
    }
    Vec3 v = attitude * Vec3{0, 0, -1};
    Vec3 h{v.x, v.y, 0};
    m_gyroCalibrationRot = IsZero(h) ? Quat::Identity() : Quat::FromToRotation(m_baseRotFix * Vec3::Up(), h);
}

void Camera360Manager::UpdateCameraBaseRotation(bool onlyHorizontal) {
    if (!onlyHorizontal) {
        m_cameraBaseRot = GetTransform().Rotation();
        return;
    }
    Vec3 f = GetTransform().Forward();
    Vec3 g{f.x, 0, f.z};
    m_cameraBaseRot = IsZero(g) ? Quat::Identity() : Quat::FromToRotation(Vec3::Forward(), g);
}

void Camera360Manager::RecalculateReferenceRotation() {
    m_referenceRot = m_baseRot.Inverse() * m_gyroCalibrationRot.Inverse();
}

void Camera360Manager::AttachGyro() {
    ResetBaseOrientation();
    UpdateCalibration(true);
    UpdateCameraBaseRotation(true);
    RecalculateReferenceRotation();
}

void Camera360Manager::InitializeData() {
    Platform::Camera& camera = Camera360();
    m_manualRot = Vec3::Zero();
    if (Platform::SceneObject* node = m_manualLongitudeNode.Get())
        node->GetTransform().SetLocalRotation(Quat::Identity());
    camera.GetTransform().SetLocalRotation(Quat::Identity());
    camera.Object().SetActive(false);

    m_rotY = 0;
    m_swipeRot = Quat::Identity();
    m_touchTime = m_touchMaxTime;
    if (m_touchStartPos) m_touchStartPos->fill(Vec2{0, 0});
    camera.fieldOfView = m_initialFov;

    if (!IsAroundViewer(m_viewTipe)) return;
    Platform::Input& input = GetEngine().GetInput();
    bool gyroscope = input.GyroscopePresent();
    if (gyroscope) {
        input.SetGyroscopeEnabled(true);
        input.SetGyroscopeUpdateInterval(0.01f);
        AttachGyro();
    }
    Utils::DebugLog(std::string("Giroscopio ") + (gyroscope ? "supportato" : "non supportato"));
}

void Camera360Manager::Update() {
    if (GetFSMState(EntityState::_CAMERA360MANAGER_State, FSMstate::Current) != EntityState::CAMERA360MANAGER_Active)
        return;
    // The engine's input always carries touches (the window runtime turns mouse presses into them).
    GetTouches();
    if (!IsAroundViewer(m_viewTipe)) return;

    // The low-pass filter smooths the gyroscope's attitude alone: a drag turns the view at once,
    // however few frames it spans.
    Quat attitude = GetEngine().GetInput().GyroscopeAttitude();
    m_gyroRot =
        Platform::Slerp(m_gyroRot, ConvertRotation(m_referenceRot * attitude) * GetRotFix(), m_lowPassFilterFactor);
    GetTransform().SetRotation((m_cameraBaseRot * m_swipeRot) * m_gyroRot);

    if (Platform::SceneObject* node = m_manualLongitudeNode.Get())
        node->GetTransform().SetLocalEulerAngles({0, m_manualRot.y, 0});
    if (Platform::Camera* camera = m_camera360.Get()) camera->GetTransform().SetLocalEulerAngles({m_manualRot.x, 0, 0});
}

float Camera360Manager::DragYawLimit() const {
    if (!IsHalfSphere(m_viewTipe)) return std::numeric_limits<float>::infinity();
    // A film of the half sphere in front: the view's side edge stops at the film's edge.
    const Platform::Camera* camera = m_camera360.Get();
    const Platform::DeviceProfile& device = GetEngine().GetDevice();
    if (!camera || device.screenHeight <= 0) return 90;
    const float aspect = static_cast<float>(device.screenWidth) / static_cast<float>(device.screenHeight);
    const float halfWidth =
        std::atan(std::tan(camera->fieldOfView * 0.5f * Platform::kDeg2Rad) * aspect) * Platform::kRad2Deg;
    return std::max(0.0f, 90 - halfWidth);
}

float Camera360Manager::DragDegreesPerPixel() const {
    const Platform::Camera* camera = m_camera360.Get();
    const int height = GetEngine().GetDevice().screenHeight;
    return camera && height > 0 ? camera->fieldOfView / static_cast<float>(height) : 0;
}

void Camera360Manager::Turn(Vec2 pixels) {
    const Vec2 d = pixels * DragDegreesPerPixel();
    const float limit = DragYawLimit();
    if (GetEngine().GetInput().GyroscopeEnabled()) {
        m_rotY = std::clamp(m_rotY - d.x, -limit, limit);
        m_swipeRot = Quat::AngleAxis(m_rotY, Vec3::Up());
        m_manualRot = Vec3::Zero();
    } else {
        m_swipeRot = Quat::Identity();
        m_manualRot.y = std::clamp(m_manualRot.y - d.x, -limit, limit);
        m_manualRot.x = std::clamp(m_manualRot.x + d.y, -90.0f, 90.0f);
    }
}

void Camera360Manager::GetTouches() {
    Platform::Engine& engine = GetEngine();
    float dt = engine.DeltaTime();
    if (m_touchTime < m_touchMaxTime) m_touchTime += dt;
    const Platform::Input& input = engine.GetInput();
    int count = input.TouchCount();
    if (count == 0) return;
    bool flat = !IsAroundViewer(m_viewTipe);

    if (count == 1) {
        const Platform::Touch& touch = input.GetTouch(0);
        if (touch.phase == Platform::TouchPhase::Began) {
            m_touchIsOnScreen = true;
            m_touchTime = 0;
        }
        // A long frame (a playing film on a slow machine) may take the press, or the release,
        // together with part of the movement: the frame's whole movement turns the view.
        if (!flat && m_touchIsOnScreen && touch.deltaPosition != Vec2{0, 0}) Turn(touch.deltaPosition);
        if (touch.phase != Platform::TouchPhase::Ended) return;
        m_touchIsOnScreen = false;
        const float height = static_cast<float>(engine.GetDevice().screenHeight);
        if (m_touchTime < m_touchMaxTime && height > 0 && touch.position.y / height > kBottomBand) {
            EntityDB::SendMessage("MediaManager", "", EntityMessage::MEDIAMANAGER_SwitchTransportControl);
            m_touchTime = m_touchMaxTime;
        }
        return;
    }

    if (flat || !m_touchStartPos) return;
    const Platform::Touch& first = input.GetTouch(0);
    const Platform::Touch& second = input.GetTouch(1);
    switch (second.phase) {
        case Platform::TouchPhase::Began:
            *m_touchStartPos = {first.position, second.position};
            break;
        case Platform::TouchPhase::Moved: {
            Platform::Camera& camera = Camera360();
            float d0 = ((*m_touchStartPos)[0] - (*m_touchStartPos)[1]).Length();
            float d1 = (first.position - second.position).Length();
            float fov = camera.fieldOfView;
            float narrowest = std::min(m_initialFov / m_maxZoom, m_initialFov / m_minZoom);
            float widest = std::max(m_initialFov / m_maxZoom, m_initialFov / m_minZoom);
            float target = std::clamp(fov + (d0 - d1) * m_zoomSensitivity, narrowest, widest);
            camera.fieldOfView = fov + dt * 10 * (target - fov);
            break;
        }
        default:
            break;
    }
}

}  // namespace Quenby
