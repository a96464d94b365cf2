#pragma once
// The phone in a viewer: the pointer follows the head, and looking at a target long enough clicks
// it (gaze and dwell). Each frame while active: a physics ray from the camera places the reticle
// (at the hit, between the nearest and the default distance; off when nothing is hit), the
// camera's forward direction goes out as the pointer ray, and the dwell advances: m_delayPeriod
// of rest on a target, then m_selectionPeriod of progress shown as the fill of the reticle's
// timer image, then one touch. A dwell needs a gaze that has moved since the last click (or the
// start): a room or panel that appears under a gaze held still since then waits for the gaze to
// move; the target clicked last waits until the gaze has left it while it was shown and comes back.

#include "input/BaseInput.h"

namespace Quenby {

namespace Platform {
class Image;
}

class GazeTimeInput : public BaseInput {
public:
    Platform::Handle<Platform::SceneObject> m_cnvReticle;
    Platform::Handle<Platform::SceneObject> m_VRreticleTimer;
    float m_minDistance = 1;
    float m_defaultDistance = 10;
    float m_delayPeriod = 0.5f;
    float m_selectionPeriod = 1;
    float m_reticleTimer = 0;
    Platform::Handle<Platform::SceneObject> m_lastClickedTarget;
    Platform::Handle<Platform::Image> m_imgReticleTimer;
    bool m_visibility = true;

    void Show() override { m_visibility = true; }
    void Hide() override { m_visibility = false; }

    void InitializeUI(bool bImmediate) override;
    void FinalizeUI(bool bImmediate) override;

protected:
    void Update() override;

private:
    EntityState Dwell() const { return GetFSMState(EntityState::_VRPOINTER_State, FSMstate::Current); }
    // Activation and deactivation: the reticle canvas on or off, the dwell back to the start.
    void Restart(bool reticleOn);
    void PlaceReticle();
    // The dwell state for the new target of this frame.
    EntityState DwellOnNewTarget();
    // One step of the dwell; returns whether it clicks. `fill` is left alone when the dwell has
    // not started.
    bool AdvanceDwell(float& fill);

    // Where the gaze was at the last click or the start, and whether it has turned away since.
    Platform::Vec3 m_stillForward;
    bool m_gazeMoved = false;
};

}  // namespace Quenby
