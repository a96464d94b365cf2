// The desktop's events as the engine's input, frame by frame.

#include "platform/render/Camera.h"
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
    engine.ActiveScene().CreateRoot("Eye").AddComponent<Camera>();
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
    const float dragged = 40 * DesktopInput::DegreesPerPixel(engine);
    ASSERT_GT(dragged, 0);
    EXPECT_NEAR(HeadYaw(), dragged, 1e-3);
    // Held for 30 frames of 1/60 s.
    Key(DesktopKey::Left);
    RunFrames(30, 1.0f / 60);
    Key(DesktopKey::Left, false);
    RunFrames(1);
    EXPECT_NEAR(HeadYaw(), dragged - DesktopInput::kKeyTurnSpeed * 30 / 60, 0.01);
    const int before = engine.GetXRDevice().RecenterCount();
    Key(DesktopKey::Recenter);
    RunFrames(1);
    EXPECT_EQ(engine.GetXRDevice().RecenterCount(), before + 1);
}

// A drag across the window turns the head by the width of what one view shows: the window's
// in the headset room, one eye's (half the window) in the viewer.
TEST_F(DesktopInputTest, ARightDragAcrossTheWindowTurnsTheHeadByOneViewsWidth) {
    Camera& camera = engine.ActiveScene().CreateRoot("Eye").AddComponent<Camera>();
    struct Case {
        const char* device;
        int width, height;
        float fieldOfView;  // vertical
        float turned;       // degrees
    };
    const Case cases[] = {
        {XRDevice::kOculus, 1000, 500, 60, 98.21f},      // 2 atan(tan 30° x 2)
        {XRDevice::kCardboard, 1000, 500, 60, 60},       // each eye is as wide as high
        {XRDevice::kCardboard, 1000, 250, 90, 126.87f},  // 2 atan(tan 45° x 2)
        {XRDevice::kOculus, 500, 1000, 90, 53.13f},      // 2 atan(tan 45° / 2)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        DeviceProfile device = engine.GetDevice();
        device.screenWidth = c.width;
        device.screenHeight = c.height;
        engine.SetDevice(device);
        camera.fieldOfView = c.fieldOfView;
        engine.GetXRDevice().LoadDeviceByName(c.device);
        desktop = DesktopInput{};  // the head looks ahead again
        RunFrames(1);
        const float y = static_cast<float>(c.height) / 2;
        Push(Kind::PointerButton, {0, y}, 1, true);
        Push(Kind::PointerMove, {static_cast<float>(c.width), y});
        Push(Kind::PointerButton, {static_cast<float>(c.width), y}, 1, false);
        RunFrames(1);
        EXPECT_NEAR(HeadYaw(), c.turned, 0.05f);
    }
}

TEST_F(DesktopInputTest, ARightDragUpLooksUp) {
    engine.ActiveScene().CreateRoot("Eye").AddComponent<Camera>();
    engine.GetXRDevice().LoadDeviceByName(XRDevice::kCardboard);
    RunFrames(1);
    Push(Kind::PointerButton, {100, 100}, 1, true);
    Push(Kind::PointerMove, {100, 900});  // up: positions count from the bottom
    Push(Kind::PointerButton, {100, 900}, 1, false);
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

// A person clicks a field and types at once: the letters that come in the frame of the click wait
// until the click has focused the field.
TEST_F(DesktopInputTest, LettersTypedInTheFrameOfTheClickOnAFieldGoIntoIt) {
    auto& field = AddElement(*canvasObject, "Field", {50, 50, 400, 100}).AddComponent<InputField>();
    Push(Kind::PointerButton, {100, 100}, 0, true);
    RunFrames(1);
    Push(Kind::PointerButton, {100, 100}, 0, false);
    DesktopEvent text;
    text.kind = Kind::Text;
    text.text = "z";
    desktop.Push(text);
    Key(DesktopKey::Backspace);
    text.text = "ebra";
    desktop.Push(text);
    RunFrames(2);
    EXPECT_TRUE(field.IsFocused());
    EXPECT_EQ(field.Value(), "ebra");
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
