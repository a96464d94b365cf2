// The desktop's events as the engine's input, frame by frame.

#include "platform/sdl/DesktopInput.h"
#include "platform/ui/InputField.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::InterfaceFixture;
using Kind = DesktopEvent::Kind;

class DesktopInputTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        engine.SetInputSampler([this](Engine& e) { desktop.Sample(e); });
    }
    void TearDown() override {
        engine.SetInputSampler(nullptr);
        InterfaceFixture::TearDown();
    }
    void Push(Kind kind, Vec2 position = {}, int button = 0, bool pressed = false) {
        DesktopEvent e;
        e.kind = kind;
        e.position = position;
        e.button = button;
        e.pressed = pressed;
        desktop.Push(e);
    }
    void Key(DesktopKey key, bool pressed = true) {
        DesktopEvent e;
        e.kind = Kind::Key;
        e.key = key;
        e.pressed = pressed;
        desktop.Push(e);
    }
    void Wheel(float notches, bool control) {
        DesktopEvent e;
        e.kind = Kind::Wheel;
        e.wheel = notches;
        e.control = control;
        desktop.Push(e);
    }
    // The phases of the touches in the frame just run, by finger.
    std::map<int, TouchPhase> Phases() {
        std::map<int, TouchPhase> phases;
        for (const Touch& t : engine.GetInput().Touches()) phases[t.fingerId] = t.phase;
        return phases;
    }
    // Runs a frame and answers the yaw of the head (degrees, -180..180).
    float HeadYaw() {
        float yaw = engine.GetInput().HeadRotation().EulerAngles().y;
        return yaw > 180 ? yaw - 360 : yaw;
    }

    DesktopInput desktop;
};

TEST_F(DesktopInputTest, AClickBetweenTwoFramesIsATouchDownThenATouchUp) {
    Push(Kind::PointerButton, {100, 200}, 0, true);
    Push(Kind::PointerButton, {100, 200}, 0, false);
    RunFrames(1);
    EXPECT_EQ(Phases(), (std::map<int, TouchPhase>{{0, TouchPhase::Began}}));
    EXPECT_TRUE(engine.GetInput().PointerButtonDown(0));
    RunFrames(1);
    EXPECT_EQ(Phases(), (std::map<int, TouchPhase>{{0, TouchPhase::Ended}}));
    EXPECT_TRUE(engine.GetInput().PointerButtonUp(0));
    RunFrames(1);
    EXPECT_TRUE(Phases().empty());
}

TEST_F(DesktopInputTest, AMouseDragMovesTheTouchAndThePointer) {
    Push(Kind::PointerButton, {100, 200}, 0, true);
    Push(Kind::PointerMove, {110, 200});
    RunFrames(1);
    // Still a touch-down, at the latest position.
    EXPECT_EQ(Phases()[0], TouchPhase::Began);
    Push(Kind::PointerMove, {150, 180});
    RunFrames(1);
    const Touch& t = engine.GetInput().GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, (Vec2{150, 180}));
    EXPECT_EQ(t.deltaPosition, (Vec2{40, -20}));
    EXPECT_EQ(engine.GetInput().PointerPosition(), (Vec2{150, 180}));
}

TEST_F(DesktopInputTest, EscapeIsTheBackKeyForOneFrame) {
    Key(DesktopKey::Escape);
    RunFrames(1);
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
    RunFrames(1);
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
}

TEST_F(DesktopInputTest, TheWheelScrollsAndPinchesWithControl) {
    Push(Kind::PointerMove, {300, 400});
    Wheel(-1.5f, false);
    RunFrames(1);
    EXPECT_FLOAT_EQ(engine.GetInput().ScrollWheel(), -1.5f);
    EXPECT_EQ(engine.GetInput().TouchCount(), 0);
    RunFrames(1);
    EXPECT_FLOAT_EQ(engine.GetInput().ScrollWheel(), 0);

    Wheel(2, true);
    RunFrames(1);
    ASSERT_EQ(engine.GetInput().TouchCount(), 2);
    auto distance = [&] {
        return (engine.GetInput().GetTouch(1).position - engine.GetInput().GetTouch(0).position).Length();
    };
    EXPECT_FLOAT_EQ(distance(), DesktopInput::kPinchStart);
    RunFrames(1);
    EXPECT_FLOAT_EQ(distance(), DesktopInput::kPinchStart + 2 * DesktopInput::kPinchPixels);
    // Centred on the pointer.
    Vec2 mid = (engine.GetInput().GetTouch(0).position + engine.GetInput().GetTouch(1).position) * 0.5f;
    EXPECT_EQ(mid, (Vec2{300, 400}));
}

TEST_F(DesktopInputTest, RightDragAndArrowKeysTurnTheHeadOnlyWithAHeadsetAndRRecenters) {
    auto rightDrag = [&](float dx) {
        Push(Kind::PointerButton, {100, 100}, 1, true);
        Push(Kind::PointerMove, {100 + dx, 100});
        Push(Kind::PointerButton, {100 + dx, 100}, 1, false);
        RunFrames(1);
    };
    rightDrag(40);
    EXPECT_NEAR(HeadYaw(), 0, 1e-3) << "no headset: the head stays";
    EXPECT_TRUE(engine.GetInput().Touches().empty()) << "the right button is no touch";

    engine.GetXRDevice().LoadDeviceByName(XRDevice::kCardboard);
    RunFrames(1);
    rightDrag(40);
    EXPECT_NEAR(HeadYaw(), 40 * DesktopInput::kDegreesPerPixel, 1e-3);
    // Held for 30 frames of 1/60 s.
    Key(DesktopKey::Left);
    RunFrames(30, 1.0f / 60);
    Key(DesktopKey::Left, false);
    RunFrames(1);
    EXPECT_NEAR(HeadYaw(), 10 - DesktopInput::kKeyTurnSpeed * 30 / 60, 0.01);
    const int before = engine.GetXRDevice().RecenterCount();
    Key(DesktopKey::Recenter);
    RunFrames(1);
    EXPECT_EQ(engine.GetXRDevice().RecenterCount(), before + 1);
}

TEST_F(DesktopInputTest, ARightDragUpLooksUp) {
    engine.GetXRDevice().LoadDeviceByName(XRDevice::kCardboard);
    RunFrames(1);
    Push(Kind::PointerButton, {100, 100}, 1, true);
    Push(Kind::PointerMove, {100, 140});  // up: positions count from the bottom
    Push(Kind::PointerButton, {100, 140}, 1, false);
    RunFrames(1);
    // Looking up, the head's forward direction rises.
    Vec3 forward = engine.GetInput().HeadRotation() * Vec3::Forward();
    EXPECT_GT(forward.y, 0.1f);
}

TEST_F(DesktopInputTest, TheFirstRealFingerIsThePrimaryButtonAndDrivesThePointer) {
    auto finger = [&](Kind kind, int id, Vec2 position) {
        DesktopEvent e;
        e.kind = kind;
        e.finger = id;
        e.position = position;
        desktop.Push(e);
    };
    finger(Kind::FingerDown, 0, {50, 60});
    RunFrames(1);
    EXPECT_TRUE(engine.GetInput().PointerButtonDown(0));
    EXPECT_EQ(engine.GetInput().PointerPosition(), (Vec2{50, 60}));
    finger(Kind::FingerDown, 1, {300, 300});
    finger(Kind::FingerMove, 0, {70, 60});
    RunFrames(1);
    EXPECT_TRUE(engine.GetInput().PointerButton(0));
    EXPECT_EQ(engine.GetInput().PointerPosition(), (Vec2{70, 60})) << "only the first finger drives the pointer";
    finger(Kind::FingerUp, 1, {300, 300});
    RunFrames(1);
    EXPECT_TRUE(engine.GetInput().PointerButton(0)) << "the second finger is not the primary button";
    finger(Kind::FingerUp, 0, {70, 60});
    RunFrames(1);
    EXPECT_TRUE(engine.GetInput().PointerButtonUp(0));
    EXPECT_FALSE(engine.GetInput().PointerButton(0));
}

TEST_F(DesktopInputTest, EscapeIsHeldUntilItsReleaseAndTheSidewaysWheelIsCounted) {
    Key(DesktopKey::Escape);
    RunFrames(3);
    EXPECT_TRUE(engine.GetInput().BackKeyHeld());
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
    Key(DesktopKey::Escape, false);
    RunFrames(1);
    EXPECT_FALSE(engine.GetInput().BackKeyHeld());
    DesktopEvent sideways;
    sideways.kind = Kind::Wheel;
    sideways.wheelSideways = 1;
    desktop.Push(sideways);
    RunFrames(1);
    EXPECT_FLOAT_EQ(engine.GetInput().ScrollWheelSideways(), 1);
    EXPECT_FLOAT_EQ(engine.GetInput().ScrollWheel(), 0);
    RunFrames(1);
    EXPECT_FLOAT_EQ(engine.GetInput().ScrollWheelSideways(), 0);
}

TEST_F(DesktopInputTest, TypingGoesToTheFocusedFieldAndEnterEndsTheEdit) {
    auto& field = canvasObject->AddChild("Field").AddComponent<InputField>();
    std::vector<std::string> changes, ends;
    field.onValueChanged.AddListener([&](const std::string& v) { changes.push_back(v); });
    field.onEndEdit.AddListener([&](const std::string& v) { ends.push_back(v); });
    DesktopEvent text;
    text.kind = Kind::Text;
    text.text = "città";
    desktop.Push(text);
    RunFrames(1);
    EXPECT_TRUE(changes.empty()) << "no field has the focus";
    field.ActivateInputField();
    desktop.Push(text);
    Key(DesktopKey::Backspace);
    Key(DesktopKey::Enter);
    RunFrames(1);
    EXPECT_EQ(changes, (std::vector<std::string>{"città", "citt"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"citt"}));
}

TEST_F(DesktopInputTest, LosingTheFocusLetsGoOfAHeldTouch) {
    Push(Kind::PointerButton, {100, 200}, 0, true);
    RunFrames(1);
    Push(Kind::FocusLost);
    RunFrames(1);
    EXPECT_EQ(Phases()[0], TouchPhase::Canceled);
    EXPECT_FALSE(engine.GetInput().PointerButton(0));
}

}  // namespace
}  // namespace Quenby::Platform
