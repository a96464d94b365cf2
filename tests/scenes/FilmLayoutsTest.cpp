// Every film layout on the playback scene's real screens, drawn off screen: a frame with a mark
// where each eye looks straight ahead (red for the left eye, blue for the right, grey elsewhere);
// after a recenter the mark ahead is in the middle of the view, each eye sees its own, and a 180°
// film is black beyond its edge.

#include "catalog/ContentSelector.h"
#include "catalog/ViewLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadTracker.h"
#include "platform/render/Material.h"
#include "platform/video/VideoPlayer.h"
#include "playback/MediaManager.h"
#include "scenes/PlaybackSceneKit.h"
#include "support/RenderFixture.h"

namespace Quenby::Testing {
namespace {

using Platform::Color32;
using Platform::Vec2;

constexpr Color32 kGrey{128, 128, 128, 255};

struct Layout {
    const char* name;
    Vec2 leftAhead, rightAhead;  // where each eye looks ahead, in frame coordinates (rows from the bottom)
    bool blackBehind;
};

const Layout kLayouts[] = {
    {"mono360", {0.5f, 0.5f}, {0.5f, 0.5f}, false},
    {"stereo360", {0.5f, 0.75f}, {0.5f, 0.25f}, false},
    {"stereo360-sbs", {0.25f, 0.5f}, {0.75f, 0.5f}, false},
    {"mono180", {0.5f, 0.5f}, {0.5f, 0.5f}, true},
    {"stereo180-sbs", {0.25f, 0.5f}, {0.75f, 0.5f}, true},
    {"stereo180-tb", {0.5f, 0.75f}, {0.5f, 0.25f}, true},
    {"fisheye180-sbs", {0.25f, 0.5f}, {0.75f, 0.5f}, true},
    {"eac", {0.5f, 0.75f}, {0.5f, 0.75f}, false},
    {"flat", {0.5f, 0.5f}, {0.5f, 0.5f}, false},
    {"flat-sbs", {0.25f, 0.5f}, {0.75f, 0.5f}, false},
    {"flat-tb", {0.5f, 0.75f}, {0.5f, 0.25f}, false},
};

// Grey, with a red square about the left eye's point and a blue one about the right's (one red
// square where both are the same point).
std::shared_ptr<Platform::Texture2D> MarkedFrame(const Layout& layout) {
    constexpr int kSize = 128;
    auto frame = std::make_shared<Platform::Texture2D>(kSize, kSize);
    auto near = [](int pixel, float at) { return std::abs((pixel + 0.5f) / kSize - at) < 0.06f; };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Color32 c = kGrey;
            if (near(x, layout.rightAhead.x) && near(y, layout.rightAhead.y)) c = kBlue;
            if (near(x, layout.leftAhead.x) && near(y, layout.leftAhead.y)) c = kRed;
            frame->SetPixel(x, y, c);
        }
    frame->Apply(false);
    return frame;
}

class FilmLayoutsTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Platform::Scene& scene = engine.ActiveScene();
        Platform::SceneObject& camera = scene.CreateRoot("Main Camera");
        camera.AddComponent<Platform::Camera>();
        camera.AddComponent<Platform::HeadTracker>();
        PlaybackSceneKit::Build(scene, *canvasObject, PlaybackLayout::Headset);
        media = scene.Find("MediaManager")->GetComponent<MediaManager>();
        player = scene.Find(PlaybackSceneKit::kPlayer)->GetComponent<Platform::VideoPlayer>();
        content = &scene.CreateRoot("Item").AddComponent<ContentSelector>();
        RunFrames(1);
    }
    void TearDown() override {
        MediaManager::Reset();
        RenderFixture::TearDown();
    }

    // Shows `layout` on its screens, the head turned by `headYaw` and recentred there.
    void Show(const Layout& layout, float headYaw) {
        const auto named = ViewLayoutNamed(layout.name);
        ASSERT_TRUE(named) << layout.name;
        content->m_viewType = named->view;
        content->m_stereoSideBySide = named->sideBySide;
        MediaManager::m_currentContent = content->GetHandle<ContentSelector>();
        const auto frame = MarkedFrame(layout);
        for (const auto& material : player->targetMaterials) material->mainTexture = frame;
        media->ShowScreen(true);
        const Platform::Quat head = Platform::Quat::Euler(0, headYaw, 0);
        engine.GetInput().SetHeadRotation(head);
        engine.GetXRDevice().Recenter(head);
    }
    void Turn(float yaw) { engine.GetInput().SetHeadRotation(Platform::Quat::Euler(0, yaw, 0)); }

    MediaManager* media = nullptr;
    Platform::VideoPlayer* player = nullptr;
    ContentSelector* content = nullptr;
};

TEST_F(FilmLayoutsTest, AfterARecenterTheMarkAheadIsInTheMiddleOfTheView) {
    for (const Layout& layout : kLayouts) {
        Show(layout, 40);
        Shoot();
        EXPECT_TRUE(Near(kWidth / 2, kHeight / 2, kRed, 30)) << layout.name;
    }
}

TEST_F(FilmLayoutsTest, EachEyeSeesItsOwnHalfOfAStereoFrame) {
    engine.GetXRDevice().LoadDeviceByName(Platform::XRDevice::kCardboard);
    for (const Layout& layout : kLayouts) {
        const bool stereo = layout.leftAhead.x != layout.rightAhead.x || layout.leftAhead.y != layout.rightAhead.y;
        Show(layout, -25);
        Shoot();
        EXPECT_TRUE(Near(kWidth / 4, kHeight / 2, kRed, 30)) << layout.name;
        EXPECT_TRUE(Near(3 * kWidth / 4, kHeight / 2, stereo ? kBlue : kRed, 30)) << layout.name;
    }
}

TEST_F(FilmLayoutsTest, BeyondTheEdgeOfA180FilmIsBlack) {
    for (const Layout& layout : kLayouts) {
        if (!IsAroundViewer(ViewLayoutNamed(layout.name)->view)) continue;
        Show(layout, 40);
        for (const float turn : {-150.0f, 150.0f, 180.0f}) {
            Turn(40 + turn);
            Shoot();
            EXPECT_TRUE(Near(kWidth / 2, kHeight / 2, layout.blackBehind ? kBlack : kGrey, 30))
                << layout.name << " turned " << turn;
        }
    }
}

}  // namespace
}  // namespace Quenby::Testing
