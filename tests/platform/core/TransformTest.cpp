#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::EngineFixture;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct RotationCase {
    const char* name;
    Vec3 euler;
    Vec3 forward;  // image of (0, 0, 1)
    Vec3 up;       // image of (0, 1, 0)
};

// Left-handed, y up, z forward: yaw turns forward towards +x, positive pitch looks down,
// roll turns up towards -x; angles apply z, then x, then y.
const RotationCase kRotations[] = {
    {"identity", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {"yaw 90", {0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
    {"yaw -90", {0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
    {"pitch 90", {90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {"roll 90", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
    {"yaw 90 after pitch 90", {90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
    {"pitch 90 after roll 90", {90, 0, 90}, {0, -1, 0}, {-1, 0, 0}},
    {"yaw 180", {0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
};

TEST(EulerConventions, KnownRotations) {
    for (const auto& c : kRotations) {
        SCOPED_TRACE(c.name);
        Quat q = Quat::Euler(c.euler);
        ExpectNear(q * Vec3::Forward(), c.forward);
        ExpectNear(q * Vec3::Up(), c.up);
        // Reading the angles back gives the same rotation.
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Angle(q, back), 0.05f);
    }
}

TEST(EulerConventions, ProductAppliesTheRightOperandFirst) {
    Quat yaw = Quat::Euler(0, 90, 0), pitch = Quat::Euler(90, 0, 0);
    ExpectNear((yaw * pitch) * Vec3::Up(), yaw * (pitch * Vec3::Up()));
    EXPECT_LT(Angle(yaw * pitch, Quat::Euler(90, 90, 0)), 0.01f);
}

TEST(EulerConventions, EulerAnglesAreReadInZeroTo360) {
    Vec3 e = Quat::Euler(-30, -45, -10).EulerAngles();
    ExpectNear(e, {330, 315, 350}, 1e-2f);
}

TEST(Rotations, FromToLookAtAndSlerp) {
    ExpectNear(Quat::FromToRotation({0, 0, 1}, {1, 0, 0}) * Vec3::Forward(), {1, 0, 0});
    ExpectNear(Quat::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vec3::Forward(), {0, 0, -1});
    ExpectNear(Quat::LookRotation({0, 0, -1}) * Vec3::Forward(), {0, 0, -1});
    ExpectNear(Quat::LookRotation({0, 1, 0}) * Vec3::Forward(), {0, 1, 0});
    Quat half = Slerp(Quat::Identity(), Quat::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(half.EulerAngles().y, 45, 1e-3f);
    EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.5f), 5);
    EXPECT_FLOAT_EQ(Lerp(0, 10, 2), 10);
}

class HierarchyTest : public EngineFixture {};

TEST_F(HierarchyTest, WorldAndLocalThroughANestedChain) {
    SceneObject *parent = nullptr, *child = nullptr;
    LoadScene("s", [&](Scene& s) {
        parent = &s.CreateRoot("parent");
        child = &parent->AddChild("child");
    });
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetPosition({1, 0, 0});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    ExpectNear(c.Position(), {3, 0, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
    c.SetPosition({1, 4, 0});
    ExpectNear(c.LocalPosition(), {0, 2, 0});
    ExpectNear(p.InverseTransformPoint(p.TransformPoint({1, 2, 3})), {1, 2, 3});

    c.LookAt({1, 4, 5});
    ExpectNear(c.Forward(), {0, 0, 1});

    // Reparenting keeps the world pose unless asked otherwise.
    Vec3 before = c.Position();
    child->SetParent(nullptr, true);
    ExpectNear(c.Position(), before);
    child->SetParent(parent, false);
    ExpectNear(c.LocalPosition(), before);
}

TEST_F(HierarchyTest, WorldCornersOfANestedInterfaceRectangle) {
    RectTransform* inner = nullptr;
    SceneObject* canvas = nullptr;
    LoadScene("s", [&](Scene& s) {
        canvas = &s.CreateRoot("canvas");
        canvas->AddComponent<RectTransform>().SetRootSize({200, 100});
        SceneObject& panel = canvas->AddChild("panel");
        auto& panelRect = panel.AddComponent<RectTransform>();
        panelRect.anchorMin = {0.5f, 0};  // right half, 10 px margin
        panelRect.anchorMax = {1, 1};
        panelRect.offsetMin = {10, 10};
        panelRect.offsetMax = {-10, -10};
        SceneObject& button = panel.AddChild("button");
        inner = &button.AddComponent<RectTransform>();
        inner->anchorMin = {0, 0};  // lower-left 20 x 10 of the panel
        inner->anchorMax = {0, 0};
        inner->offsetMin = {0, 0};
        inner->offsetMax = {20, 10};
    });
    // Canvas centred on the origin: x -100..100, y -50..50. Panel: x 10..90, y -40..40.
    auto corners = inner->WorldCorners();
    ExpectNear(corners[0], {10, -40, 0});
    ExpectNear(corners[1], {10, -30, 0});
    ExpectNear(corners[2], {30, -30, 0});
    ExpectNear(corners[3], {30, -40, 0});

    // The corners follow the canvas' own placement, rotation and scale.
    canvas->GetTransform().SetPosition({0, 0, 5});
    canvas->GetTransform().SetEulerAngles({0, 180, 0});
    canvas->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    corners = inner->WorldCorners();
    ExpectNear(corners[0], {-0.1f, -0.4f, 5});
    ExpectNear(corners[2], {-0.3f, -0.3f, 5});
}

// A timeline's cursor placed at the film's time every frame: placing it where it already stands
// notes no change, or a paused film would draw the window again at every frame.
TEST_F(HierarchyTest, MovingARectangleToWhereItStandsChangesNothing) {
    RectTransform* cursor = nullptr;
    LoadScene("s", [&](Scene& s) {
        SceneObject& canvas = s.CreateRoot("canvas");
        canvas.AddComponent<RectTransform>().SetRootSize({1152, 648});
        SceneObject& bar = canvas.AddChild("bar");
        auto& barRect = bar.AddComponent<RectTransform>();
        barRect.anchorMin = {0.3f, 0.1f};
        barRect.anchorMax = {0.9f, 0.15f};
        cursor = &bar.AddChild("cursor").AddComponent<RectTransform>();
        cursor->anchorMin = cursor->anchorMax = {0, 0.5f};
        cursor->SetSizeAroundAnchor({12.5f, 30});
    });
    int moved = 0;
    for (int i = 0; i <= 1000; ++i) {
        const Vec2 at{-345.6f + 691.2f * static_cast<float>(i) / 1000, 0.37f};
        cursor->MoveTo(at);
        const std::uint64_t before = PictureChanges::Count();
        cursor->MoveTo(at);
        moved += PictureChanges::Count() != before;
    }
    EXPECT_EQ(moved, 0) << "of 1001 places, the second move to the same place changed the picture";
}

}  // namespace
}  // namespace Quenby::Platform
