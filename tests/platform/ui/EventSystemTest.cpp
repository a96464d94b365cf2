#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputField.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::InterfaceFixture;

class EventSystemTest : public InterfaceFixture {
protected:
    // A pointer target whose events are written to the journal as "NAME.event".
    SceneObject& AddTarget(const std::string& name, Rect pixels) {
        SceneObject& o = AddElement(*canvasObject, name, pixels);
        auto& trigger = o.AddComponent<EventTrigger>();
        auto note = [this, name](const char* what) {
            return [this, name, what] { journal.push_back(name + "." + what); };
        };
        trigger.onPointerEnter.AddListener(note("enter"));
        trigger.onPointerExit.AddListener(note("exit"));
        trigger.onPointerDown.AddListener(note("down"));
        trigger.onPointerUp.AddListener(note("up"));
        trigger.onPointerClick.AddListener(note("click"));
        return o;
    }
    // One frame with finger 0 at `p` in `phase`.
    void Touch(Vec2 p, TouchPhase phase) {
        engine.SetInputSampler([=](Engine& e) { e.GetInput().SetTouch(0, p, phase); });
        RunFrames(1);
        engine.SetInputSampler(nullptr);
    }

    std::vector<std::string> journal;
};

TEST_F(EventSystemTest, TouchOnATargetEntersPressesReleasesClicksAndLeaves) {
    AddTarget("A", {0, 0, 100, 100});
    Touch({50, 50}, TouchPhase::Began);
    EXPECT_EQ(eventSystem->SelectedObject()->Name(), "A");
    Touch({50, 50}, TouchPhase::Ended);
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
    EXPECT_EQ(eventSystem->SelectedObject(), nullptr);
}

TEST_F(EventSystemTest, AMoveBeyondTheDragThresholdIsNoClick) {
    struct Case {
        float move;
        bool click;
    } cases[] = {{0, true}, {10, true}, {10.5f, false}, {40, false}};
    AddTarget("A", {0, 0, 200, 200});
    for (const auto& c : cases) {
        journal.clear();
        Touch({50, 50}, TouchPhase::Began);
        Touch({50 + c.move, 50}, TouchPhase::Moved);
        Touch({50, 50}, TouchPhase::Ended);  // back where it began: the drag still counts
        bool clicked = std::find(journal.begin(), journal.end(), "A.click") != journal.end();
        EXPECT_EQ(clicked, c.click) << "moved " << c.move;
    }
}

TEST_F(EventSystemTest, PressOnOneTargetReleasedOnAnotherClicksNeither) {
    AddTarget("A", {0, 0, 100, 100});
    AddTarget("B", {200, 0, 100, 100});
    eventSystem->pixelDragThreshold = 1000;
    Touch({50, 50}, TouchPhase::Began);
    Touch({250, 50}, TouchPhase::Ended);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.enter", "A.down", "A.exit", "B.enter", "A.up"}));
}

TEST_F(EventSystemTest, CanceledTouchIsNoClick) {
    AddTarget("A", {0, 0, 100, 100});
    Touch({50, 50}, TouchPhase::Began);
    Touch({50, 50}, TouchPhase::Canceled);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.enter", "A.down", "A.up"}));
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhileInteractable) {
    SceneObject& o = AddElement(*canvasObject, "Button", {0, 0, 100, 100});
    auto& button = o.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.onClick.AddListener([] { throw std::runtime_error("listener failed"); });
    button.onClick.AddListener([&] { ++clicks; });
    ::testing::internal::CaptureStdout();
    Touch({50, 50}, TouchPhase::Began);
    Touch({50, 50}, TouchPhase::Ended);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("listener failed"), std::string::npos);
    EXPECT_EQ(clicks, 2);  // a failing listener does not stop the others
    button.SetInteractable(false);
    ::testing::internal::CaptureStdout();
    Touch({50, 50}, TouchPhase::Began);
    Touch({50, 50}, TouchPhase::Ended);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, CustomRaySelectsAlongTheRayAndMakesNoClicks) {
    SceneObject& world = engine.ActiveScene().CreateRoot("World");
    world.AddComponent<Canvas>().renderMode = CanvasRenderMode::WorldSpace;
    world.GetComponent<Canvas>()->Rect().SetRootSize({400, 200});
    world.GetTransform().SetPosition({0, 0, 10});
    world.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    auto addWorldTarget = [&](const std::string& name, Rect r) {
        SceneObject& o = AddElement(world, name, r);
        auto& trigger = o.AddComponent<EventTrigger>();
        trigger.onPointerEnter.AddListener([this, name] { journal.push_back(name + ".enter"); });
        trigger.onPointerExit.AddListener([this, name] { journal.push_back(name + ".exit"); });
        trigger.onPointerClick.AddListener([this, name] { journal.push_back(name + ".click"); });
    };
    addWorldTarget("Left", {0, 0, 200, 200});
    addWorldTarget("Right", {200, 0, 200, 200});
    eventSystem->SetCustomRay({{0, 0, 0}, Vec3{-1, 0, 10}.Normalized()});
    RunFrames(1);
    eventSystem->SetCustomRay({{0, 0, 0}, Vec3{1, 0, 10}.Normalized()});
    RunFrames(1);
    Touch({540, 960}, TouchPhase::Began);
    Touch({540, 960}, TouchPhase::Ended);
    eventSystem->SetCustomRay({{0, 0, 0}, {0, 1, 0}});
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Left.enter", "Left.exit", "Right.enter", "Right.exit"}));
}

TEST_F(EventSystemTest, AnInactiveSelectedObjectIsLeftOnTheNextFrame) {
    SceneObject& a = AddTarget("A", {0, 0, 100, 100});
    Touch({50, 50}, TouchPhase::Began);
    a.SetActive(false);
    Touch({50, 50}, TouchPhase::Stationary);
    EXPECT_EQ(eventSystem->SelectedObject(), nullptr);
}

TEST_F(EventSystemTest, DesktopPointerHoversWithoutPressing) {
    engine.GetDevice().category = "Desktop";
    AddTarget("A", {0, 0, 100, 100});
    engine.GetInput().SetPointer({50, 50});
    RunFrames(1);
    engine.GetInput().SetPointer({500, 500});
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.enter", "A.exit"}));
}

TEST_F(EventSystemTest, ClickFocusesAFieldAndAPressElsewhereEndsItsEdit) {
    SceneObject& o = AddElement(*canvasObject, "Search", {0, 0, 300, 50});
    auto& field = o.AddComponent<InputField>();
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string& v) { ended.push_back(v); });
    Touch({10, 10}, TouchPhase::Began);
    Touch({10, 10}, TouchPhase::Ended);
    ASSERT_TRUE(field.IsFocused());
    field.Type("ab");
    Touch({500, 500}, TouchPhase::Began);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
}

}  // namespace
}  // namespace Quenby::Platform
