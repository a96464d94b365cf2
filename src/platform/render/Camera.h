#pragma once
// A perspective camera looking along its object's forward (z) axis over the whole screen.
// Screen points are pixels from the bottom-left corner; their z is the distance in front of the
// camera along its forward axis (negative behind it).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class Camera : public Component {
public:
    Watched<float> fieldOfView = 60;  // vertical, degrees
    Watched<float> nearClipPlane = 0.3f;
    Watched<float> farClipPlane = 1000;
    // Of the enabled cameras, the picture is drawn from the one of the highest depth.
    Watched<float> depth = 0;

    // The first camera enabled on an active object that is still so, or none.
    static Camera* Main();
    // The enabled camera of the highest depth (the first enabled among equals), or none.
    static Camera* Drawn();

    // The screen the camera draws on, in pixels (the device's screen).
    Vec2 PixelSize() const;
    float Aspect() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the camera's position through the screen point.
    Ray ScreenPointToRay(Vec2 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float TanHalfFov() const;
};

}  // namespace Quenby::Platform
