// Films of video players with OpenGL output, as the renderer draws them: the player renders into
// its screen's texture on the GPU every drawn frame, through the context's own functions.

#include <epoxy/gl.h>

#include <functional>

#include "platform/gl/GlRenderTarget.h"
#include "platform/gl/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/video/VideoPlayer.h"
#include "support/FakeVideoBackend.h"
#include "support/RenderFixture.h"

namespace Quenby::Platform {
namespace {

using namespace Testing;

// A decoder drawing through OpenGL, with the functions the renderer hands it: the upper half of
// its frame green, the lower half blue. Like libmpv it writes the top row first unless asked to
// flip, so unflipped the green half lands in the framebuffer's low rows; it has a frame waiting
// before its first render, when the test decodes one and after a seek.
class GlFilm : public FakeVideoBackend {
public:
    VideoOutput Output() const override { return VideoOutput::OpenGL; }
    bool FrameWaiting() const override { return waiting; }
    void SeekTo(int milliseconds) override {
        FakeVideoBackend::SeekTo(milliseconds);
        waiting = true;
    }
    bool RenderToFramebuffer(const GlFramebuffer& target) override {
        ++renders;
        waiting = false;
        using Clear = void (*)(GLbitfield);
        auto clear = reinterpret_cast<Clear>(target.getProcAddress(target.context, "glClear"));
        if (!clear) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.fbo));
        const int half = target.height / 2;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, target.flipY ? half : 0, target.width, half);
        glClearColor(0, 1, 0, 1);
        clear(GL_COLOR_BUFFER_BIT);
        glScissor(0, target.flipY ? 0 : half, target.width, half);
        glClearColor(0, 0, 1, 1);
        clear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return true;
    }
    int renders = 0;
    bool waiting = true;
};

class VideoSurfacesTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        engine.SetVideoBackendFactory([this] {
            auto film = std::make_unique<GlFilm>();
            film->width = 64;
            film->height = 32;
            this->film = film.get();
            return film;
        });
        Scene& scene = engine.ActiveScene();
        scene.CreateRoot("Camera").AddComponent<Camera>();
        player = &scene.CreateRoot("Player").AddComponent<VideoPlayer>();
        screen = &scene.CreateRoot("Screen");
        screen->GetTransform().SetPosition({0, 0, 2});
        auto& renderer = screen->AddComponent<MeshRenderer>();
        material = std::make_shared<Material>();
        renderer.material = material;
        player->targetMaterials.push_back(material);
        ASSERT_EQ(player->Load("file:///film.mp4"), "");
    }

    VideoPlayer* player = nullptr;
    GlFilm* film = nullptr;
    SceneObject* screen = nullptr;
    std::shared_ptr<Material> material;
};

TEST_F(VideoSurfacesTest, TheScreenShowsTheFramesThePlayerRendersTheRightWayUp) {
    Shoot();
    EXPECT_TRUE(Near(100, 60, {0, 255, 0, 255})) << "upper half";
    EXPECT_TRUE(Near(100, 40, kBlue)) << "lower half";
}

TEST_F(VideoSurfacesTest, TheMaterialsTextureScaleAndOffsetPickPartOfTheFrame) {
    // One eye of a top-and-bottom stereo film: the upper half.
    material->mainTextureScale = {1, 0.5f};
    material->mainTextureOffset = {0, 0.5f};
    Shoot();
    EXPECT_TRUE(Near(100, 60, {0, 255, 0, 255}));
    EXPECT_TRUE(Near(100, 40, {0, 255, 0, 255}));
}

TEST_F(VideoSurfacesTest, APlayerRendersOncePerDrawnFrameEvenWhileItsScreenIsHidden) {
    screen->SetActive(false);
    Shoot();
    EXPECT_EQ(film->renders, 1);
    capture->Capture();
    EXPECT_EQ(film->renders, 1) << "the same frame drawn again";
    Shoot();
    EXPECT_EQ(film->renders, 2);
}

// The window draws a film when its picture changes: each new frame while it plays, its state or
// size changed; nothing while it is paused; the new frame after a seek while paused.
TEST_F(VideoSurfacesTest, TheWindowDrawsAFilmOnlyWhenItHasSomethingNewToShow) {
    GlRenderer& renderer = capture->Renderer();
    GlRenderTarget target;
    auto draws = [&] {
        RunFrames(1);
        target.Bind(kWidth, kHeight);
        return renderer.RenderIfChanged(engine, target.Name(), kWidth, kHeight);
    };
    EXPECT_TRUE(draws()) << "the first render";
    EXPECT_FALSE(draws()) << "nothing new while opening";
    struct Step {
        const char* name;
        std::function<void()> make;
        bool draws;
    };
    const Step steps[] = {
        {"opened", [&] { film->Open(10000, 64, 32); }, true},
        {"nothing new", [] {}, false},
        {"plays", [&] { player->Play(); }, true},
        {"a new frame", [&] { film->waiting = true; }, true},
        {"the next frame", [&] { film->waiting = true; }, true},
        {"paused", [&] { player->Pause(); }, true},
        {"paused, a frame later", [] {}, false},
        {"paused, two frames later", [] {}, false},
        {"a seek while paused", [&] { player->SeekTo(5000); }, true},
        {"after the seek", [] {}, false},
        {"a new size", [&] { film->width = 128; }, true},
    };
    for (const Step& step : steps) {
        step.make();
        const int renders = film->renders;
        EXPECT_EQ(draws(), step.draws) << step.name;
        EXPECT_EQ(film->renders, renders + (step.draws ? 1 : 0)) << step.name;
    }
}

}  // namespace
}  // namespace Quenby::Platform
