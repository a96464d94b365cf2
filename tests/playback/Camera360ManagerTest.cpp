// The phone's 360° camera: drags with and without gyroscope, taps that toggle the transport
// controls, pinch zoom within its limits, flat content, activation and recalibration.

#include <gmock/gmock.h>

#include <cmath>

#include <functional>
#include <string>
#include <vector>

#include "framework/EntityDB.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "playback/Camera360Manager.h"
#include "support/EntityFixture.h"

namespace Quenby::Testing {
namespace {

using Platform::Quat;
using Platform::TouchPhase;
using Platform::Vec2;
using ::testing::Contains;

class MediaManager : public Probe {};

bool SameRotation(Quat a, Quat b) { return std::abs(std::abs(Dot(a, b)) - 1) < 1e-4f; }

class Camera360Test : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        Add<MediaManager>("MediaManager");
        Platform::SceneObject& rig = engine.ActiveScene().CreateRoot("Rig");
        longitude = &rig.AddChild("Longitude");
        camera = &longitude->AddChild("Camera360").AddComponent<Platform::Camera>();
        camera->fieldOfView = 60;
        manager = &rig.AddComponent<Camera360Manager>();
        manager->m_camera360 = camera->GetHandle<Platform::Camera>();
        manager->m_manualLongitudeNode = longitude->GetHandle();
        RunFrames(1);
    }
    void Activate(ViewType view, bool gyroscope) {
        engine.GetInput().SetGyroscopePresent(gyroscope);
        EntityDB::SendMessage("Camera360Manager", "", EntityMessage::GENERIC_Activate, view);
    }
    // One frame whose input step runs `act`.
    void Frame(const std::function<void(Platform::Input&)>& act = {}) {
        engine.SetInputSampler([&](Platform::Engine& e) {
            if (act) act(e.GetInput());
        });
        RunFrames(1);
        engine.SetInputSampler({});
    }
    // One finger from `from`, moved by `by` in `moves` equal steps, held `heldFrames`, lifted.
    void Drag(Vec2 from, Vec2 by, int moves, int heldFrames = 0) {
        Frame([&](Platform::Input& in) { in.SetTouch(0, from, TouchPhase::Began); });
        for (int i = 1; i <= moves; ++i)
            Frame([&](Platform::Input& in) { in.SetTouch(0, from + by * (float(i) / moves), TouchPhase::Moved); });
        for (int i = 0; i < heldFrames; ++i) Frame();
        Frame([&](Platform::Input& in) { in.SetTouch(0, from + by, TouchPhase::Ended); });
    }
    // Two fingers, 200 px apart, moved to `distance` px apart over `moves` frames.
    void Pinch(float distance, int moves) {
        Vec2 centre{540, 960};
        Frame([&](Platform::Input& in) {
            in.SetTouch(0, centre - Vec2{100, 0}, TouchPhase::Began);
            in.SetTouch(1, centre + Vec2{100, 0}, TouchPhase::Began);
        });
        for (int i = 1; i <= moves; ++i)
            Frame([&](Platform::Input& in) {
                float half = (100 + (distance / 2 - 100) * float(i) / moves);
                in.SetTouch(0, centre - Vec2{half, 0}, TouchPhase::Moved);
                in.SetTouch(1, centre + Vec2{half, 0}, TouchPhase::Moved);
            });
        Frame([&](Platform::Input& in) {
            in.SetTouch(0, {0, 0}, TouchPhase::Ended);
            in.SetTouch(1, {0, 0}, TouchPhase::Ended);
        });
    }
    int Toggles() const {
        int n = 0;
        for (const Delivery& d : Deliveries()) n += d.msg == EntityMessage::MEDIAMANAGER_SwitchTransportControl;
        return n;
    }

    Platform::SceneObject* longitude = nullptr;
    Platform::Camera* camera = nullptr;
    Camera360Manager* manager = nullptr;
};

TEST_F(Camera360Test, ConvertRotationTurnsTheAttitudeIntoTheScenesConvention) {
    EXPECT_EQ(Camera360Manager::ConvertRotation({0.1f, 0.2f, 0.3f, 0.927f}), (Quat{0.1f, 0.2f, -0.3f, -0.927f}));
}

TEST_F(Camera360Test, TheCameraShowsOnlyWhileActive) {
    EXPECT_FALSE(camera->Object().ActiveSelf());
    std::vector<std::string> log = LogLinesOf([&] { Activate(ViewType::Mono360, true); });
    EXPECT_THAT(log, Contains("Giroscopio supportato"));
    EXPECT_TRUE(camera->Object().ActiveSelf());
    EntityDB::SendMessage("Camera360Manager", "", EntityMessage::GENERIC_Deactivate);
    EXPECT_FALSE(camera->Object().ActiveSelf());
}

// Without gyroscope a drag turns the longitude node (yaw) and the camera (pitch, up to 90°), by the
// view's 60° over the screen's 1920 pixels of height: 1/32° a pixel.
TEST_F(Camera360Test, WithoutGyroscopeADragTurnsTheLongitudeNodeAndTheCamera) {
    std::vector<std::string> log = LogLinesOf([&] { Activate(ViewType::Mono360, false); });
    EXPECT_THAT(log, Contains("Giroscopio non supportato"));
    Drag({300, 900}, {320, 0}, 10);
    EXPECT_NEAR(manager->ManualRot().y, -10, 1e-3);
    EXPECT_NEAR(longitude->GetTransform().LocalEulerAngles().y, 350, 1e-2);
    Drag({300, 0}, {0, 3200}, 10);
    EXPECT_NEAR(manager->ManualRot().x, 90, 1e-3);
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 90, 0.1);
    for (int i = 0; i < 60; ++i) Frame();
    Quat settled =
        (manager->CameraBaseRot() * manager->SwipeRot()) * Camera360Manager::ConvertRotation(manager->ReferenceRot());
    EXPECT_TRUE(SameRotation(manager->GetTransform().Rotation(), settled));
    // A new activation recalibrates and clears the drag.
    Activate(ViewType::Mono360, false);
    EXPECT_EQ(manager->ManualRot(), Platform::Vec3::Zero());
}

TEST_F(Camera360Test, WithGyroscopeADragAddsToTheYawOfTheRig) {
    Activate(ViewType::Mono360, true);
    Drag({600, 900}, {-320, 0}, 10);
    EXPECT_NEAR(manager->RotY(), 10, 1e-3);
    EXPECT_EQ(manager->ManualRot(), Platform::Vec3::Zero());
    EXPECT_TRUE(SameRotation(manager->SwipeRot(), Quat::AngleAxis(10, Platform::Vec3::Up())));
}

// Long frames (a playing film on a slow machine) take several pointer moves each, and the press
// or the release comes in a frame together with some of them: the view turns by the whole drag,
// 320 px (10°) in every case, with and without gyroscope, by the frame of the release (the
// gyroscope's filter does not hold the drag back).
TEST_F(Camera360Test, ADragTurnsByItsWholeLengthWhenMovesShareTheFrameOfThePressOrTheRelease) {
    struct Case {
        const char* name;
        // The finger's x at the end of each frame: the first frame presses at 300, the last releases.
        std::vector<float> frames;
    };
    const Case cases[] = {
        {"one move a frame", {300, 332, 364, 396, 428, 460, 492, 524, 556, 588, 620, 620}},
        {"moved in the press's frame", {460, 620, 620}},
        {"moved in the release's frame", {300, 460, 620}},
        {"pressed, moved and released in two frames", {460, 620}},
    };
    for (const bool gyroscope : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (gyroscope ? ", gyroscope" : ""));
            Activate(ViewType::Mono360, gyroscope);
            for (int i = 0; i < 60; ++i) Frame();  // the gyroscope's filter settles
            const Platform::Vec3 ahead = camera->GetTransform().Forward();
            for (std::size_t i = 0; i < c.frames.size(); ++i)
                Frame([&](Platform::Input& in) {
                    const bool last = i + 1 == c.frames.size();
                    if (i == 0) in.SetTouch(0, {300, 900}, TouchPhase::Began);
                    // As the window's input does: a finger pressed in this frame stays pressed.
                    in.SetTouch(0, {c.frames[i], 900},
                                last     ? TouchPhase::Ended
                                : i == 0 ? TouchPhase::Began
                                         : TouchPhase::Moved);
                });
            EXPECT_NEAR(gyroscope ? manager->RotY() : manager->ManualRot().y, -10, 1e-3);
            EXPECT_NEAR(Platform::Angle(ahead, camera->GetTransform().Forward()), 10, 0.01);
        }
    }
}

// A film of the half sphere in front: a drag turns the view until its side reaches the film's edge.
// Landscape 1920 x 1080 with a 60° high view: half its width is 45.74°, so it stops at 44.26°; a
// drag turns 60° / 1080 a pixel: one across the screen turns 106.7°, a little more than the view is wide.
TEST_F(Camera360Test, AHalfSphereFilmsDragStopsAtItsEdges) {
    Platform::DeviceProfile device = engine.GetDevice();
    device.screenWidth = 1920;
    device.screenHeight = 1080;
    engine.SetDevice(device);
    struct Case {
        ViewType view;
        bool gyroscope;
        float limit;  // 0: unlimited
    };
    const Case cases[] = {{ViewType::Mono180, false, 44.26f},
                          {ViewType::Stereo180, true, 44.26f},
                          {ViewType::Fisheye180, false, 44.26f},
                          {ViewType::Mono360, false, 0},
                          {ViewType::Cubemap360, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.view));
        for (const float by : {-1920.0f, 1920.0f}) {
            Activate(c.view, c.gyroscope);
            Drag({960, 540}, {by, 0}, 10);
            const float yaw = c.gyroscope ? manager->RotY() : manager->ManualRot().y;
            const float expected = c.limit > 0 ? std::copysign(c.limit, -by) : std::copysign(106.67f, -by);
            EXPECT_NEAR(yaw, expected, 0.02) << by;
        }
    }
}

// The phone's screen is 1920 pixels high: its bottom quarter ends at 480.
TEST_F(Camera360Test, AShortTapAboveTheBottomQuarterTogglesTheControls) {
    struct Case {
        const char* name;
        Vec2 at;
        Vec2 by;
        int heldFrames;
        bool toggles;
    };
    const Case cases[] = {
        {"tap of 0.3 s in the middle", {540, 960}, {0, 0}, 17, true},
        {"the same tap in the bottom quarter", {540, 400}, {0, 0}, 17, false},
        {"the same tap on the quarter's edge", {540, 480}, {0, 0}, 17, false},
        {"a touch held 0.6 s", {540, 960}, {0, 0}, 36, false},
        {"a quick swipe ending above the quarter", {540, 300}, {0, 400}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Activate(ViewType::Mono360, false);
        Deliveries().clear();
        Drag(c.at, c.by, c.by == Vec2{0, 0} ? 0 : 5, c.heldFrames);
        EXPECT_EQ(Toggles(), c.toggles ? 1 : 0);
    }
}

TEST_F(Camera360Test, APinchZoomsWithinTheLimits) {
    Activate(ViewType::Mono360, false);
    Pinch(600, 60);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);  // default limits 1 and 1

    manager->m_minZoom = 0.5f;
    manager->m_maxZoom = 2;
    manager->m_zoomSensitivity = 1;
    Pinch(1000, 120);
    EXPECT_LT(camera->fieldOfView, 40);
    EXPECT_GE(camera->fieldOfView, 30);
    Activate(ViewType::Mono360, false);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    Pinch(20, 120);
    EXPECT_GT(camera->fieldOfView, 80);
    EXPECT_LE(camera->fieldOfView, 120);
}

TEST_F(Camera360Test, FlatContentNeitherTurnsNorZoomsButTapsStillToggle) {
    manager->m_minZoom = 0.5f;
    manager->m_maxZoom = 2;
    Activate(ViewType::Flat2D, true);
    Quat before = manager->GetTransform().Rotation();
    engine.GetInput().SetGyroscopeAttitude(Quat::AngleAxis(40, Platform::Vec3::Up()));
    Drag({300, 900}, {100, 100}, 10);
    Pinch(1000, 30);
    EXPECT_EQ(manager->ManualRot(), Platform::Vec3::Zero());
    EXPECT_EQ(manager->RotY(), 0);
    EXPECT_EQ(manager->GetTransform().Rotation(), before);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    Deliveries().clear();
    Drag({540, 960}, {0, 0}, 0, 5);
    EXPECT_EQ(Toggles(), 1);
}

}  // namespace
}  // namespace Quenby::Testing
