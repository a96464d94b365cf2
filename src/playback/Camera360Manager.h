#pragma once
// The phone's 360° view: turns the gyroscope's attitude into the camera rig's rotation (low-pass
// filtered, calibrated to the phone's heading when the view starts), adds the finger-drag
// rotation (at once, unfiltered), zooms the field of view on a pinch, and turns a short tap into
// a request to show or hide the transport controls. Flat content turns rotation, drag and pinch off.
//
// The rig: this entity's transform (gyroscope and gyroscope-mode drag), the longitude node (yaw
// of a drag without gyroscope) and the camera (pitch of a drag without gyroscope).

#include <array>
#include <optional>

#include "framework/BaseEntity.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace Quenby::Platform {
class Camera;
class SceneObject;
}  // namespace Quenby::Platform

namespace Quenby {

class Camera360Manager : public BaseEntity {
public:
    // Scene settings.
    Platform::Handle<Platform::Camera> m_camera360;
    float m_minZoom = 1;
    float m_maxZoom = 1;
    float m_zoomSensitivity = 1;
    Platform::Handle<Platform::SceneObject> m_manualLongitudeNode;
    float m_lowPassFilterFactor = 0.2f;
    ViewType m_viewTipe = ViewType::Mono360;
    float m_touchMaxTime = 0.5f;

    static Platform::Quat ConvertRotation(Platform::Quat q);
    Platform::Quat GetRotFix() const;
    void AttachGyro();
    void DetachGyro() {}
    void ResetBaseOrientation();
    void UpdateCalibration(bool onlyHorizontal);
    void UpdateCameraBaseRotation(bool onlyHorizontal);
    void RecalculateReferenceRotation();
    void InitializeData();
    void GetTouches();
    // How far a drag may turn the view from ahead: unbounded, but for a film of the half sphere
    // only until the view's side reaches the film's edge.
    float DragYawLimit() const;
    // The turn of a drag, in degrees per pixel: the view's height in degrees over the screen's in
    // pixels, so the film keeps pace with the finger (and a zoomed view turns slower).
    float DragDegreesPerPixel() const;
    void GetMouse() {}

    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeState() override;
    void InitializeUI(bool bImmediate) override;

    // Run-time state, readable by tests.
    Platform::Vec3 ManualRot() const { return m_manualRot; }
    float RotY() const { return m_rotY; }
    Platform::Quat CameraBaseRot() const { return m_cameraBaseRot; }
    Platform::Quat ReferenceRot() const { return m_referenceRot; }
    Platform::Quat SwipeRot() const { return m_swipeRot; }
    float InitialFov() const { return m_initialFov; }

protected:
    void Start() override;
    void Update() override;

private:
    Platform::Camera& Camera360() const;
    void SetCameraShown(bool shown) const;
    // Turns the view by a drag of `pixels` (yaw of the rig with gyroscope, else the longitude
    // node's yaw and the camera's pitch).
    void Turn(Platform::Vec2 pixels);

    static constexpr float kHalfRoot2 = 0.70710678f;
    const Platform::Quat m_baseIdentityRot{kHalfRoot2, 0, 0, kHalfRoot2};
    const Platform::Quat m_landscapeRightRot{0, 0, kHalfRoot2, kHalfRoot2};
    const Platform::Quat m_landscapeLeftRot{0, 0, -kHalfRoot2, kHalfRoot2};
    const Platform::Quat m_upsideDownRot{0, 0, 1, 0};
    Platform::Quat m_cameraBaseRot;
    Platform::Quat m_gyroCalibrationRot;
    Platform::Quat m_baseRot{kHalfRoot2, 0, 0, kHalfRoot2};
    Platform::Quat m_baseRotFix;
    Platform::Quat m_referenceRot;
    Platform::Vec3 m_manualRot;
    float m_rotY = 0;
    Platform::Quat m_swipeRot;
    // The gyroscope's part of the rig's rotation, low-pass filtered.
    Platform::Quat m_gyroRot;
    bool m_touchIsOnScreen = false;
    float m_touchTime = 0;
    std::optional<std::array<Platform::Vec2, 2>> m_touchStartPos;
    float m_initialFov = 0;
};

}  // namespace Quenby
