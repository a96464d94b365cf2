// The mouse and the hand controller frame by frame: the secondary button as touch 2 and a swipe to
// the left; the controller's trigger, its sideways flick as one swipe, the long press of B as one
// INPUTMANAGER_OculusBack, and a controller that goes away leaving nothing pressed.

#include <gmock/gmock.h>

#include <optional>

#include "input/MouseInput.h"
#include "input/OculusControllerInput.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "support/PointerSceneFixture.h"

namespace Quenby {
namespace {

using Testing::PointerSceneFixture;

class DevicesTest : public PointerSceneFixture {
protected:
    template <typename T>
    T& Device(const std::string& name) {
        T& device = manager->Object().AddChild(name).AddComponent<T>();
        Platform::SceneObject& camera = engine.ActiveScene().CreateRoot("Camera " + name);
        camera.AddComponent<Platform::Camera>();
        device.m_mainCamera = camera.GetHandle();
        RunFrames(1, kFrame);
        EntityDB::SendMessage(device.TypeName(), name, EntityMessage::GENERIC_Activate);
        return device;
    }
};

TEST_F(DevicesTest, TheMouseSecondaryButtonIsTouch2AndASwipeLeft) {
    Device<MouseInput>("Mouse");
    struct Frame {
        bool secondary;
        bool touch2, swipe, started, stopped;
    };
    const Frame frames[] = {
        {true, true, true, true, false},
        {true, true, true, false, false},
        {false, false, false, false, true},
        {false, false, false, false, false},
    };
    int index = 0;
    for (const Frame& f : frames) {
        engine.GetInput().SetPointerButton(1, f.secondary);
        RunFrames(1, kFrame);
        SCOPED_TRACE("frame " + std::to_string(index++));
        EXPECT_EQ(InputManager::m_touch2, f.touch2);
        EXPECT_EQ(InputManager::m_swipe, f.swipe);
        EXPECT_EQ(InputManager::m_swipeStarted, f.started);
        EXPECT_EQ(InputManager::m_swipeStopped, f.stopped);
        if (f.swipe) EXPECT_EQ(InputManager::m_swipeType, SwipeType::Left);
    }
}

TEST_F(DevicesTest, TheHandControllerTriggersFlicksAndGoesBackOnALongPress) {
    OculusControllerInput& hand = Device<OculusControllerInput>("Hand");
    int backs = 0;
    probe->onMessage = [&](Testing::Probe&, EntityMessage msg, const MessageData&) {
        if (msg == EntityMessage::INPUTMANAGER_OculusBack) ++backs;
    };
    // One frame: the controller's state; then touch 1, the swipe's start and type, the backs so far.
    struct Frame {
        bool connected, trigger;
        float stickX;
        bool back;
        bool touch, swipeStarted;
        SwipeType swipe;
        int backs;
    };
    const Frame frames[] = {
        {false, true, 0, false, false, false, SwipeType::None, 0},      // nothing counts without one
        {true, true, 0, false, true, false, SwipeType::None, 0},        // the trigger is touch 1
        {true, false, -0.4f, false, false, false, SwipeType::None, 0},  // within the tolerance
        {true, false, -0.9f, false, false, true, SwipeType::Left, 0},   // a flick to the left
        {true, false, -1, false, false, false, SwipeType::Left, 0},     // still one swipe
        {true, false, 0.3f, false, false, false, SwipeType::None, 0},   // back to rest
        {true, false, 0.8f, false, false, true, SwipeType::Right, 0},
        {true, false, 0, true, false, false, SwipeType::None, 0},   // B: 0.125 s
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.25
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.375
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.5
        {true, false, 0, false, false, false, SwipeType::None, 0},  // released: the hold starts over
        {true, false, 0, true, false, false, SwipeType::None, 0},   // B again: 0.125 s
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.25
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.375
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.5
        {true, false, 0, true, false, false, SwipeType::None, 0},   // 0.625: two short presses, no back
        {true, false, 0, false, false, false, SwipeType::None, 0},
        {true, false, 0, true, false, false, SwipeType::None, 0},  // B held: 0.125 s
        {true, false, 0, true, false, false, SwipeType::None, 0},  // 0.25
        {true, false, 0, true, false, false, SwipeType::None, 0},  // 0.375
        {true, false, 0, true, false, false, SwipeType::None, 0},  // 0.5
        {true, false, 0, true, false, false, SwipeType::None, 0},  // 0.625
        {true, false, 0, true, false, false, SwipeType::None, 0},  // 0.75
        {true, false, 0, true, false, false, SwipeType::None, 0},  // 0.875
        {true, false, 0, true, false, false, SwipeType::None, 1},  // 1 s: back, once
        {true, false, 0, true, false, false, SwipeType::None, 1},  // held on: no second
        {true, true, 0, false, true, false, SwipeType::None, 1},
        {false, true, 0, false, false, false, SwipeType::None, 1},  // gone: touch released
    };
    int index = 0;
    for (const Frame& f : frames) {
        Platform::GameController pad;
        pad.connected = f.connected;
        pad.trigger = f.trigger;
        pad.leftStick = {f.stickX, 0};
        pad.back = f.back;
        engine.GetInput().SetController(pad);
        RunFrames(1, kFrame);
        SCOPED_TRACE("frame " + std::to_string(index++));
        EXPECT_EQ(OculusControllerInput::m_controllerIsConnected, f.connected);
        EXPECT_EQ(InputManager::m_touch, f.touch);
        EXPECT_EQ(InputManager::m_swipeStarted, f.swipeStarted);
        EXPECT_EQ(InputManager::m_swipeType, f.swipe);
        EXPECT_EQ(backs, f.backs);
    }
    EXPECT_FALSE(hand.m_bLongBack);
}

// Without a game controller, a desktop's mouse is the hand controller.
TEST_F(DevicesTest, WithoutAControllerTheMouseIsTheHandController) {
    OculusControllerInput& hand = Device<OculusControllerInput>("Hand");
    Platform::Camera& camera = *hand.m_mainCamera.Get()->GetComponent<Platform::Camera>();
    int backs = 0;
    probe->onMessage = [&](Testing::Probe&, EntityMessage msg, const MessageData& data) {
        if (msg == EntityMessage::INPUTMANAGER_OculusBack) ++backs;
        if (msg == EntityMessage::UI_Click)
            heard.push_back("UI_Click " + data.AsComponent<Platform::Component>()->Object().Name());
    };
    // What the mouse does in the next frame.
    struct Mouse {
        Platform::Vec2 at;
        std::optional<bool> button;
        float sideways = 0;
        bool back = false;
    } mouse;
    engine.SetInputSampler([&](Platform::Engine& e) {
        Platform::Input& input = e.GetInput();
        input.SetPointer(mouse.at);
        if (mouse.button) input.SetPointerButton(0, *mouse.button);
        input.AddScrollWheelSideways(mouse.sideways);
        input.SetBackHeld(mouse.back);
    });
    engine.GetInput().SetPointerPresent(true);
    const Platform::Vec3 onLeft = camera.WorldToScreenPoint({-0.5f, 0, 2});
    mouse.at = {onLeft.x, onLeft.y};
    RunFrames(1, kFrame);
    EXPECT_TRUE(OculusControllerInput::m_controllerIsConnected);
    EXPECT_EQ(InputManager::m_currentTarget.Get(), left) << "the ray follows the pointer";

    heard.clear();
    mouse.button = true;
    RunFrames(1, kFrame);
    EXPECT_FALSE(InputManager::m_touchDown) << "a press alone is no click: it may become a drag";
    mouse.button = false;
    RunFrames(1, kFrame);
    EXPECT_TRUE(InputManager::m_touchDown);
    EXPECT_THAT(heard, ::testing::ElementsAre("UI_Click Left"));

    // A drag to the left is a swipe to the left, and no click.
    heard.clear();
    mouse.button = true;
    RunFrames(1, kFrame);
    mouse.at.x -= 100;
    RunFrames(1, kFrame);
    EXPECT_TRUE(InputManager::m_swipeStarted);
    EXPECT_EQ(InputManager::m_swipeType, SwipeType::Left);
    mouse.button = false;
    RunFrames(1, kFrame);
    EXPECT_FALSE(InputManager::m_touchDown);
    EXPECT_TRUE(heard.empty());

    for (auto [notches, swipe] : {std::pair{1.0f, SwipeType::Left}, {-1.0f, SwipeType::Right}}) {
        mouse.sideways = notches;
        RunFrames(1, kFrame);
        EXPECT_TRUE(InputManager::m_swipeStarted) << notches;
        EXPECT_EQ(InputManager::m_swipeType, swipe) << notches;
        mouse.sideways = 0;
        RunFrames(1, kFrame);
    }

    mouse.back = true;
    RunFrames(7, kFrame);
    EXPECT_EQ(backs, 0);
    RunFrames(3, kFrame);
    EXPECT_EQ(backs, 1) << "the back key held 1 s";
    engine.SetInputSampler(nullptr);
}

}  // namespace
}  // namespace Quenby
