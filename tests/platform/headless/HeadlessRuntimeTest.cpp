/*
 * Runs the engine through a headless runtime at a fixed frame rate and checks what each run
 * reports: how many frames passed, how many of them changed the picture, and why the run ended. A
 * test first prepares the shared engine with a scene, an orientation or a headset, then builds a
 * runtime with a rate and a limit in seconds and reads the result of its run, or the device's
 * screen size afterwards. Simulated time comes from frames divided by rate, so the expected
 * numbers are exact.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/HeadlessRuntime.h"
#include "platform/ui/Image.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::EngineFixture;

class HeadlessRuntimeTest : public EngineFixture {};

TEST_F(HeadlessRuntimeTest, QuitAfterRunsAnExactNumberOfFrames) {
    struct Case {
        int fps;
        double seconds;
        long long frames;
        const char* summary;
    };
    // The frame count is rate times seconds: 60 * 2 = 120 and 30 * 0.5 = 15. A limit of 0 ends the
    // run before its first frame.
    const Case cases[] = {
        {60, 2, 120, "headless: 120 frames, 2 s simulated, exit by quit-after"},
        {30, 0.5, 15, "headless: 15 frames, 0.5 s simulated, exit by quit-after"},
        {60, 0, 0, "headless: 0 frames, 0 s simulated, exit by quit-after"},
    };
    engine.RegisterScene("empty", [](Scene&) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        // The engine is shared by all cases but each runtime counts from zero, so the second case
        // reports 15 frames and not 120 + 15.
        HeadlessRuntime runtime(engine, c.fps, c.seconds);
        HeadlessRunResult result = runtime.Run();
        EXPECT_EQ(result.frames, c.frames);
        EXPECT_EQ(HeadlessRuntime::Summary(result), c.summary);
    }
}

// The virtual screen turns as the application asks, and lies across while a headset is loaded.
TEST_F(HeadlessRuntimeTest, TheScreenTurnsWithTheOrientationAndForAHeadset) {
    struct Case {
        ScreenOrientation orientation;
        const char* headset;
        int width, height;
    };
    // The order matters because the engine keeps its screen between cases. The Cardboard case asks
    // for Portrait and still gets 1920 x 1080, so a headset outranks the orientation.
    const Case cases[] = {
        {ScreenOrientation::Portrait, XRDevice::kNone, 1080, 1920},
        {ScreenOrientation::LandscapeLeft, XRDevice::kNone, 1920, 1080},
        {ScreenOrientation::LandscapeRight, XRDevice::kNone, 1920, 1080},
        {ScreenOrientation::Portrait, "Cardboard", 1920, 1080},
        {ScreenOrientation::AutoRotation, XRDevice::kNone, 1920, 1080},  // stays as the case before left it
    };
    engine.RegisterScene("empty", [](Scene&) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.headset);
        engine.GetScreen().orientation = c.orientation;
        engine.GetXRDevice().LoadDeviceByName(c.headset);
        // 0.05 s at 60 fps is 3 frames, enough for the screen to take its new size before it is
        // read.
        HeadlessRuntime(engine, 60, 0.05).Run();
        EXPECT_EQ(engine.GetDevice().screenWidth, c.width);
        EXPECT_EQ(engine.GetDevice().screenHeight, c.height);
    }
}

TEST_F(HeadlessRuntimeTest, TheApplicationCanEndTheRun) {
    class Quitter : public Component {
    protected:
        void Update() override {
            // The frame that asks to quit is still counted, hence 10 frames and 10 / 60 = 0.167 s.
            // The limit of 100 s would allow 6000 frames, so it cannot be what ends the run.
            if (GetEngine().FrameCount() == 10) GetEngine().Quit();
        }
    };
    LoadScene("s", [](Scene& s) { s.CreateRoot("q").AddComponent<Quitter>(); });
    HeadlessRuntime runtime(engine, 60, 100.0);
    HeadlessRunResult result = runtime.Run();
    EXPECT_EQ(result.frames, 10);
    EXPECT_EQ(HeadlessRuntime::Summary(result), "headless: 10 frames, 0.167 s simulated, exit by application");
}

// The frames that changed the picture are the ones a window would draw: a scene left alone
// changes it only as it comes, one that moves every frame changes it every frame, and giving a
// field the value it has is no change.
TEST_F(HeadlessRuntimeTest, CountsTheFramesThatChangedThePicture) {
    class Spinner : public Component {
    protected:
        void Update() override { GetTransform().Rotate({0, 1, 0}); }
    };
    class SameColour : public Component {
    protected:
        // The assignment happens in every frame, so counting writes instead of changed values
        // would give about 60 here.
        void Update() override { Object().GetComponent<Image>()->color = Color::White(); }
    };
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> build;
        bool everyFrame;
    };
    const Case cases[] = {
        {"left alone", [](SceneObject&) {}, false},
        {"turning", [](SceneObject& o) { o.AddComponent<Spinner>(); }, true},
        {"given its colour again", [](SceneObject& o) { o.AddComponent<SameColour>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScene(c.name, [&](Scene& s) {
            SceneObject& o = s.CreateRoot("o");
            o.AddComponent<Image>();
            c.build(o);
        });
        HeadlessRunResult result = HeadlessRuntime(engine, 60, 1.0).Run();
        // One second is 60 frames. The turning object must change at least 59 of them, and the
        // other two cases at most the one in which the scene appears.
        if (c.everyFrame)
            EXPECT_GE(result.changed, result.frames - 1);
        else
            EXPECT_LE(result.changed, 1);
    }
}

}  // namespace
}  // namespace Quenby::Platform
