#pragma once
// The hand controller, fed by a game controller (Platform::GameController). Each frame while
// active: whether one is connected (class-wide m_controllerIsConnected); the controller model
// turns with the controller's aim and the pointer ray leaves from it along the aim; a collider
// hit along the ray places the reticle (between the nearest and the default distance) and the 3D
// cursor; the trigger is touch 1; a sideways flick of the left stick past m_swipeTolerance is a
// swipe (left or right) until the stick comes back; holding B / back for m_longBackTime sends
// INPUTMANAGER_OculusBack once per press. Without a controller, where a mouse drives the pointer
// (a desktop window), the mouse is the hand controller: the ray leaves the camera through the
// pointer, a left click (press and release without a drag) is the trigger, a sideways wheel notch
// or a sideways left-button drag past m_dragSwipePixels is a swipe, and the back key held is B.
// With neither it reports nothing pressed and hides the model and the reticle.

#include "input/BaseInput.h"
#include "platform/core/Math.h"

namespace Quenby {

class OculusControllerInput : public BaseInput {
public:
    Platform::Handle<Platform::SceneObject> m_controller;
    Platform::Handle<Platform::SceneObject> m_controllerRoot;
    Platform::Handle<Platform::SceneObject> m_cnvReticle;
    Platform::Handle<Platform::SceneObject> m_reticle;
    float m_minDistance = 1;
    float m_defaultDistance = 10;
    float m_leftX = 0;
    float m_rightX = 0;
    float m_swipeTolerance = 0.5f;
    Platform::Quat m_controllerRotation;
    bool m_bLongBack = false;
    float m_longBackTime = 1;
    float m_longBackTimer = 0;
    bool m_swipeInProgress = false;
    Platform::Vec2 m_startSwipePos;
    bool m_visibility = true;
    float m_elbowInitialHeight = 0;
    float m_dragSwipePixels = 60;

    static inline bool m_controllerIsConnected = false;
    // Puts the class-wide state back to its initial value (test fixtures).
    static void Reset() { m_controllerIsConnected = false; }

    void Show() override { m_visibility = true; }
    void Hide() override { m_visibility = false; }
    void SwitchVisbility() { m_visibility = !m_visibility; }
    // The controller model and the reticle canvas on or off.
    void ShowController(bool on);
    bool ControllerIsConnected() const;

    void InitializeUI(bool bImmediate) override;
    void FinalizeUI(bool bImmediate) override;

protected:
    void Update() override;

private:
    void Point(const Platform::Quat& aim);
    void PointAlong(const Platform::Ray& ray, const Platform::Quat& rotation);
    SwipeType Swipe(Platform::Vec2 stick);
    void Back(bool held);
    // One frame of the mouse as the hand controller.
    void FollowMouse();
    void ReportNothing();

    // The left button's press: where it went down and whether it has become a drag.
    Platform::Vec2 m_pressPosition;
    bool m_dragged = false;
};

}  // namespace Quenby
