#include <optional>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIHitTest.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::InterfaceFixture;

std::string NameAt(Engine& engine, Vec2 p) {
    auto hit = UIHitTest::AtScreenPoint(engine, p);
    return hit ? hit->object->Name() : "";
}

std::string NameAlong(Engine& engine, Ray ray) {
    auto hit = UIHitTest::AlongRay(engine, ray);
    return hit ? hit->object->Name() : "";
}

class HitTestTest : public InterfaceFixture {};

TEST_F(HitTestTest, ScreenPointFindsTheTopmostLiveElement) {
    SceneObject& back = AddElement(*canvasObject, "Back", {0, 0, 500, 500});
    AddElement(back, "Front", {100, 100, 200, 200});
    AddElement(*canvasObject, "Hidden", {600, 700, 100, 100}).SetActive(false);
    AddElement(*canvasObject, "Ghost", {0, 600, 100, 100}).GetComponent<Image>()->raycastTarget = false;
    AddElement(*canvasObject, "Off", {800, 0, 100, 100}).GetComponent<Image>()->SetEnabled(false);
    AddElement(*canvasObject, "Over", {400, 400, 300, 300});  // drawn after Back and Front
    struct Case {
        Vec2 point;
        const char* name;
    } cases[] = {
        {{50, 50}, "Back"},   {{150, 150}, "Front"}, {{300, 300}, "Front"},  // upper edge of Front
        {{450, 450}, "Over"}, {{650, 650}, "Over"},  {{650, 750}, ""},       // Hidden is inactive
        {{50, 650}, ""},      {{850, 50}, ""},       {{1000, 1900}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NameAt(engine, c.point), c.name) << c.point.x << "," << c.point.y;
}

// A modal's backdrop dims the screen around it: a touch there is the modal's, not the button's
// drawn before it; a control drawn after it (on the modal) still answers.
TEST_F(HitTestTest, AModalsBackdropTakesTheTouchesAroundIt) {
    AddElement(*canvasObject, "Behind", {0, 0, 300, 300});
    SceneObject& modal = AddElement(*canvasObject, "Modal", {400, 400, 300, 300});
    AddElement(modal, "OnTheModal", {50, 50, 100, 100});
    const Vec2 around{150, 150}, onCard{650, 650}, onControl{500, 500};
    EXPECT_EQ(NameAt(engine, around), "Behind") << "no backdrop yet";
    modal.GetComponent<Image>()->backdrop = Color{0, 0, 0, 0.5f};
    EXPECT_EQ(NameAt(engine, around), "Modal");
    EXPECT_EQ(NameAt(engine, onCard), "Modal");
    EXPECT_EQ(NameAt(engine, onControl), "OnTheModal");
    modal.SetActive(false);
    EXPECT_EQ(NameAt(engine, around), "Behind") << "a hidden modal takes nothing";
}

TEST_F(HitTestTest, HigherSortingOrderIsHitFirst) {
    AddElement(*canvasObject, "Low", {0, 0, 100, 100});
    SceneObject& top = engine.ActiveScene().CreateRoot("Top");
    top.AddComponent<Canvas>().sortingOrder = 1;
    AddElement(top, "High", {0, 0, 100, 100});
    SceneObject& later = engine.ActiveScene().CreateRoot("Later");
    later.AddComponent<Canvas>();
    AddElement(later, "SameOrderLater", {200, 0, 100, 100});
    AddElement(*canvasObject, "SameOrderEarlier", {200, 0, 100, 100});
    EXPECT_EQ(NameAt(engine, {50, 50}), "High");
    EXPECT_EQ(NameAt(engine, {250, 50}), "SameOrderLater");
    top.SetActive(false);
    EXPECT_EQ(NameAt(engine, {50, 50}), "Low");
}

// A world-space canvas 2 x 2 units centred 10 units ahead, and a box 5 units ahead to the right.
class WorldHitTest : public HitTestTest {
protected:
    void SetUp() override {
        HitTestTest::SetUp();
        SceneObject& world = engine.ActiveScene().CreateRoot("World");
        world.AddComponent<Canvas>().renderMode = CanvasRenderMode::WorldSpace;
        world.GetComponent<Canvas>()->Rect().SetRootSize({200, 200});
        world.GetTransform().SetPosition({0, 0, 10});
        world.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
        AddElement(world, "Panel", {0, 0, 200, 200});
        AddElement(world, "Card", {100, 100, 100, 100});  // upper-right quarter, same plane
        SceneObject& box = engine.ActiveScene().CreateRoot("Box");
        box.AddComponent<BoxCollider>();
        box.GetTransform().SetPosition({3, 0, 5});
        SceneObject& blocker = engine.ActiveScene().CreateRoot("Blocker");
        blocker.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
        blocker.GetTransform().SetPosition({-0.5f, -0.5f, 5});
    }
};

TEST_F(WorldHitTest, RayFindsTheNearestElementOrCollider) {
    struct Case {
        Ray ray;
        const char* name;
    } cases[] = {
        {{{0, 0, 0}, {0.5f, 0.5f, 10}}, "Card"},  // coplanar: the one drawn later
        {{{0, 0, 0}, {0.5f, -0.5f, 10}}, "Panel"},
        {{{0, 0, 0}, {-0.5f, -0.5f, 5}}, "Blocker"},  // a collider in front of the panel
        {{{0, 0, 0}, {3, 0, 5}}, "Box"},
        {{{0, 0, 0}, {0, 0, -1}}, ""},               // looking away
        {{{0, 0, 0}, {2, 0, 10}}, ""},               // past the panel's edge
        {{{-0.5f, 0.5f, 20}, {0, 0, -1}}, "Panel"},  // from behind: still hit
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameAlong(engine, c.ray), c.name) << c.ray.direction.x << "," << c.ray.direction.y;
}

TEST_F(WorldHitTest, ScreenPointWithoutScreenElementGoesThroughTheMainCamera) {
    engine.ActiveScene().CreateRoot("Main Camera").AddComponent<Camera>();
    EXPECT_EQ(NameAt(engine, {540 + 20, 960 + 20}), "Card");
    EXPECT_EQ(NameAt(engine, {540 - 20, 960 - 20}), "Panel");
}

TEST_F(HitTestTest, TargetIsTheNearestPointerHandlerAtOrAboveTheHit) {
    SceneObject& button = AddElement(*canvasObject, "Button", {0, 0, 300, 100});
    button.AddComponent<Button>();
    SceneObject& label = AddElement(button, "Label", {0, 0, 300, 100});
    label.AddComponent<Text>();
    SceneObject& plain = AddElement(*canvasObject, "Plain", {0, 200, 100, 100});
    EXPECT_EQ(UIHitTest::TargetOf(&label), &button);
    EXPECT_EQ(UIHitTest::TargetOf(&button), &button);
    EXPECT_EQ(UIHitTest::TargetOf(&plain), nullptr);
    button.GetComponent<Button>()->SetEnabled(false);
    EXPECT_EQ(UIHitTest::TargetOf(&label), nullptr);
}

TEST_F(HitTestTest, ScreenCentreOfElementsAndObjects) {
    SceneObject& inside = AddElement(*canvasObject, "Inside", {100, 200, 50, 50});
    SceneObject& outside = AddElement(*canvasObject, "Outside", {2000, 200, 50, 50});
    EXPECT_EQ(UIHitTest::ScreenCentreOf(engine, inside), (Vec2{125, 225}));
    EXPECT_THROW(UIHitTest::ScreenCentreOf(engine, outside), std::runtime_error);
    SceneObject& thing = engine.ActiveScene().CreateRoot("Thing");
    thing.GetTransform().SetPosition({0, 0, 4});
    EXPECT_THROW(UIHitTest::ScreenCentreOf(engine, thing), std::runtime_error);  // no camera yet
    engine.ActiveScene().CreateRoot("Main Camera").AddComponent<Camera>();
    Vec2 centre = UIHitTest::ScreenCentreOf(engine, thing);
    EXPECT_NEAR(centre.x, 540, 1e-3f);
    EXPECT_NEAR(centre.y, 960, 1e-3f);
    thing.GetTransform().SetPosition({0, 0, -4});
    EXPECT_THROW(UIHitTest::ScreenCentreOf(engine, thing), std::runtime_error);
}

}  // namespace
}  // namespace Quenby::Platform
