#include <cmath>
#include <string>

#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "presentation/AnchorPosition.h"
#include "presentation/BlinkAlpha.h"
#include "presentation/CameraFollower.h"
#include "presentation/CameraFollowerY.h"
#include "presentation/CheckSafeArea.h"
#include "presentation/CustomDefineTester.h"
#include "presentation/WaitTrail.h"
#include "support/EngineFixture.h"
#include "util/Utils.h"

namespace Quenby {
namespace {

using Platform::Vec3;

constexpr float kPi = 3.14159265f;

class SmallBehavioursTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadScene("s", [&](Platform::Scene& s) {
            scene = &s;
            camera = &s.CreateRoot("Main Camera").AddComponent<Platform::Camera>();
        });
    }
    Platform::SceneObject& Make(const std::string& name) { return scene->CreateRoot(name); }

    Platform::Scene* scene = nullptr;
    Platform::Camera* camera = nullptr;
};

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(SmallBehavioursTest, WaitTrailCirclesItsStartPointClockwiseFromTheLeft) {
    struct Case {
        float t;
        Vec3 offset;
    } cases[] = {{0, {-50, 0, 0}}, {kPi / 6, {0, 50, 0}}, {kPi / 3, {50, 0, 0}}, {kPi / 2, {0, -50, 0}}};
    for (const auto& c : cases) {
        Platform::SceneObject& o = Make("trail");
        o.GetTransform().SetLocalPosition({10, 20, 5});
        o.AddComponent<WaitTrail>();
        engine.RunFrame(c.t);  // start, then one update of c.t seconds
        ExpectNear(o.GetTransform().LocalPosition(), Vec3{10, 20, 5} + c.offset);
        o.Destroy();
    }
}

TEST_F(SmallBehavioursTest, BlinkAlphaSwingsAroundItsBaseKeepingTheColour) {
    Platform::SceneObject& o = Make("blink");
    auto& image = o.AddComponent<Platform::Image>();
    image.color = {0.2f, 0.4f, 0.6f, 1};
    auto& blink = o.AddComponent<BlinkAlpha>();
    RunFrames(1, 0.25f);
    EXPECT_NEAR(image.color->a, 0.6f, 1e-5f);
    RunFrames(1, 0.5f);
    EXPECT_NEAR(image.color->a, 0.4f, 1e-5f);
    EXPECT_EQ(image.color->r, 0.2f);
    EXPECT_EQ(image.color->b, 0.6f);
    EXPECT_NEAR(blink.m_alpha, 0.4f, 1e-5f);
}

TEST_F(SmallBehavioursTest, BlinkAlphaWithoutImageStaysInert) {
    auto& blink = Make("bare").AddComponent<BlinkAlpha>();
    RunFrames(3, 0.25f);
    EXPECT_EQ(blink.m_time, 0);
    EXPECT_EQ(blink.m_image, nullptr);
}

TEST_F(SmallBehavioursTest, AnchorPositionFollowsTheWorldPositionOnly) {
    Platform::SceneObject& target = Make("target");
    Platform::SceneObject& holder = Make("holder");
    holder.GetTransform().SetPosition({1, 0, 0});
    Platform::SceneObject& follower = holder.AddChild("follower");
    follower.GetTransform().SetLocalEulerAngles({0, 45, 0});
    auto& anchor = follower.AddComponent<AnchorPosition>();
    RunFrames(1);  // no anchor yet: nothing moves
    ExpectNear(follower.GetTransform().Position(), {1, 0, 0});
    anchor.m_parent = target.GetHandle();
    target.GetTransform().SetPosition({3, 4, 5});
    RunFrames(1);
    ExpectNear(follower.GetTransform().Position(), {3, 4, 5});
    EXPECT_NEAR(follower.GetTransform().LocalEulerAngles().y, 45, 1e-3f);
}

TEST_F(SmallBehavioursTest, CameraFollowerYTakesOnlyTheCameraHeading) {
    auto& o = Make("panel");
    o.AddComponent<CameraFollowerY>();
    camera->GetTransform().SetEulerAngles({10, 30, 0});
    RunFrames(1);
    ExpectNear(o.GetTransform().EulerAngles(), {0, 30, 0});
}

TEST_F(SmallBehavioursTest, CameraFollowerWaitsWithinTheToleranceThenClosesTheGap) {
    auto& follower = Make("menu").AddComponent<CameraFollower>();
    camera->GetTransform().SetEulerAngles({0, 15, 0});
    RunFrames(30);
    EXPECT_FALSE(follower.m_following);
    EXPECT_EQ(follower.m_angle, 0);
    camera->GetTransform().SetEulerAngles({0, 30, 0});
    RunFrames(1);
    EXPECT_TRUE(follower.m_following);
    EXPECT_EQ(follower.m_angle, 0);  // starts moving on the next frame
    RunFrames(1);
    EXPECT_NEAR(follower.m_angle, 30 * 2.0f / 60, 1e-4f);
    RunFrames(300);
    EXPECT_FALSE(follower.m_following);
    EXPECT_GT(follower.m_angle, 28);
    EXPECT_LT(follower.m_angle, 30);
}

TEST_F(SmallBehavioursTest, CameraFollowerTurnsTheShortWay) {
    auto& follower = Make("menu").AddComponent<CameraFollower>();
    follower.m_angle = 10;
    camera->GetTransform().SetEulerAngles({0, 340, 0});
    RunFrames(2);
    EXPECT_NEAR(follower.m_angle, 10 - 30 * 2.0f / 60, 1e-3f);
}

// The camera turning round and round one way (its yaw reads in [0, 360)): the follower keeps
// turning the same way, never the long way back, also after the second full turn and later ones.
TEST_F(SmallBehavioursTest, CameraFollowerKeepsTurningOneWayTurnAfterTurn) {
    auto& follower = Make("menu").AddComponent<CameraFollower>();
    float previous = 0;
    for (int frame = 1; frame <= 60 * 20; ++frame) {  // 90 degrees a second: five turns
        camera->GetTransform().SetEulerAngles({0, frame * 1.5f, 0});
        RunFrames(1);
        const float yaw = follower.GetTransform().EulerAngles().y;
        ASSERT_GE(Utils::RemapRotation(yaw - previous), -1e-3f) << "frame " << frame;
        previous = yaw;
        EXPECT_GE(follower.m_angle, 0);
        EXPECT_LT(follower.m_angle, 360);
    }
}

TEST_F(SmallBehavioursTest, CheckSafeAreaFitsAStretchedPanelIntoTheSafeArea) {
    struct Case {
        std::optional<Platform::Rect> safeArea;
        float canvasScale;
        Platform::Vec2 offsetMin, offsetMax;
    } cases[] = {
        {std::nullopt, 1, {0, 0}, {0, 0}},
        {Platform::Rect{0, 100, 1080, 1720}, 1, {0, 100}, {0, -100}},
        {Platform::Rect{40, 0, 1000, 1920}, 1, {40, 0}, {-40, 0}},
        {Platform::Rect{0, 100, 1080, 1720}, 2, {0, 50}, {0, -50}},  // pixels in canvas units
    };
    for (const auto& c : cases) {
        engine.GetDevice().safeArea = c.safeArea;
        Platform::SceneObject& canvasObject = Make("Canvas");
        canvasObject.AddComponent<Platform::Canvas>();
        canvasObject.AddComponent<Platform::CanvasScaler>().referenceResolution = {1080 / c.canvasScale,
                                                                                   1920 / c.canvasScale};
        Platform::SceneObject& panel = canvasObject.AddChild("panel");
        auto& rect = panel.AddComponent<Platform::RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        auto& check = panel.AddComponent<CheckSafeArea>();
        RunFrames(1);
        EXPECT_EQ(check.m_safeArea, engine.GetDevice().SafeArea());
        EXPECT_EQ(rect.offsetMin, c.offsetMin);
        EXPECT_EQ(rect.offsetMax, c.offsetMax);
        canvasObject.Destroy();
        RunFrames(1);
    }
}

TEST_F(SmallBehavioursTest, CustomDefineTesterLogsItsMarker) {
    Make("marker").AddComponent<CustomDefineTester>();
    ::testing::internal::CaptureStdout();
    RunFrames(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Google VR\n");
}

}  // namespace
}  // namespace Quenby
