// The vertical scroll view: a drag moves the content, a release keeps it moving and slowing,
// the ends give way and spring back, the wheel scrolls within the ends; and what its RectMask
// clips away is not hit.

#include <gtest/gtest.h>

#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIHitTest.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::InterfaceFixture;

// A viewport of 1080 x 1000 pixels at the bottom of the screen over a content 3000 high.
class ScrollRectTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        view = &AddElement(*canvasObject, "View", {0, 0, 1080, 1000});
        view->AddComponent<RectMask>();
        scroll = &view->AddComponent<ScrollRect>();
        SceneObject& content = view->AddChild("Content");
        auto& rect = content.AddComponent<RectTransform>();
        rect.anchorMin = {0, 1};
        rect.anchorMax = {1, 1};
        rect.pivot = {0.5f, 1};
        rect.offsetMin = {0, -3000};
        scroll->content = rect.GetHandle<RectTransform>();
        RunFrames(1);
    }

    // One finger from `from`, moving by `step` pixels a frame for `frames` frames, then lifted.
    void Drag(Vec2 from, float step, int frames) { DragBy(from, {0, step}, frames); }
    void DragBy(Vec2 from, Vec2 step, int frames) {
        Vec2 at = from;
        Touch(at, TouchPhase::Began);
        for (int i = 0; i < frames; ++i) {
            at = at + step;
            Touch(at, TouchPhase::Moved);
        }
        Touch(at, TouchPhase::Ended);
        engine.SetInputSampler(nullptr);
    }
    void Touch(Vec2 at, TouchPhase phase) {
        engine.SetInputSampler([=](Engine& e) { e.GetInput().SetTouch(0, at, phase); });
        RunFrames(1);
    }

    SceneObject* view = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, ADragMovesTheContentAndItsSpeedCarriesOnAndFades) {
    Drag({540, 500}, 20, 10);
    const float released = scroll->Position();
    // 200 with the finger, and one frame of its speed after the release.
    EXPECT_GT(released, 200);
    EXPECT_LT(released, 200 + 20 * 1.5f);
    EXPECT_GT(scroll->Velocity(), 0);
    RunFrames(30);
    const float half = scroll->Position();
    EXPECT_GT(half, released);
    RunFrames(300);
    EXPECT_EQ(scroll->Velocity(), 0);
    EXPECT_GT(scroll->Position(), half);
    EXPECT_LE(scroll->Position(), scroll->MaxPosition());
}

TEST_F(ScrollRectTest, ATouchOutsideTheViewportDoesNotScroll) {
    Drag({540, 1500}, 20, 10);
    EXPECT_EQ(scroll->Position(), 0);
}

TEST_F(ScrollRectTest, BeyondAnEndTheContentGivesWayAndSpringsBack) {
    Drag({540, 800}, -40, 10);  // down past the top by 400 finger pixels
    const float stretched = scroll->Position();
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -400);  // it follows the finger less than all the way
    RunFrames(12);               // 0.2 s: twice the elasticity
    EXPECT_GT(scroll->Position(), stretched * 0.1f);
    RunFrames(30);
    EXPECT_EQ(scroll->Position(), 0);
}

// Sideways, a row 3000 wide: a drag to the left shows what lies to the right, within the ends.
TEST_F(ScrollRectTest, ASidewaysRowScrollsLeftAndRightWithinItsEnds) {
    scroll->axis = ScrollAxis::Horizontal;
    RectTransform& rect = *scroll->content.Get();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {0, 1};
    rect.pivot = {0, 0.5f};
    rect.offsetMin = {0, 0};
    rect.offsetMax = {3000, 0};
    RunFrames(1);
    EXPECT_EQ(scroll->MaxPosition(), 3000 - 1080);
    DragBy({900, 500}, {-20, 0}, 10);
    EXPECT_GT(scroll->Position(), 200);
    EXPECT_LT(rect.offsetMin->x, -200);  // moved to the left
    EXPECT_EQ(rect.offsetMin->y, 0);     // and only sideways
    RunFrames(300);
    EXPECT_LE(scroll->Position(), scroll->MaxPosition());
    DragBy({100, 500}, {60, 0}, 30);  // far past the left end
    RunFrames(60);
    EXPECT_EQ(scroll->Position(), 0);
    engine.SetInputSampler([](Engine& e) { e.GetInput().AddScrollWheelSideways(-1); });
    RunFrames(1);
    engine.SetInputSampler(nullptr);
    EXPECT_EQ(scroll->Position(), scroll->scrollSensitivity);
}

TEST_F(ScrollRectTest, TheWheelScrollsWithinTheEnds) {
    EXPECT_EQ(scroll->MaxPosition(), 2000);
    engine.SetInputSampler([](Engine& e) { e.GetInput().AddScrollWheel(-2); });
    RunFrames(1);
    EXPECT_EQ(scroll->Position(), 2 * scroll->scrollSensitivity);
    RunFrames(100);
    engine.SetInputSampler(nullptr);
    EXPECT_EQ(scroll->Position(), 2000);
    engine.SetInputSampler([](Engine& e) { e.GetInput().AddScrollWheel(30); });
    RunFrames(1);
    engine.SetInputSampler(nullptr);
    EXPECT_EQ(scroll->Position(), 0);
}

TEST_F(ScrollRectTest, WhatTheViewportClipsAwayIsNotHit) {
    SceneObject& content = view->Child(0);
    // A row inside the viewport and one above it, still on the screen.
    SceneObject& shown = AddElement(content, "Shown", {0, 2500, 1080, 200});
    AddElement(content, "Clipped", {0, 3100, 1080, 200});
    RunFrames(1);
    auto hit = UIHitTest::AtScreenPoint(engine, {540, 600});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &shown);
    auto above = UIHitTest::AtScreenPoint(engine, {540, 1200});
    EXPECT_FALSE(above && above->object->Name() == "Clipped");
    view->GetComponent<RectMask>()->SetEnabled(false);
    above = UIHitTest::AtScreenPoint(engine, {540, 1200});
    ASSERT_TRUE(above);
    EXPECT_EQ(above->object->Name(), "Clipped");
}

}  // namespace
}  // namespace Quenby::Platform
