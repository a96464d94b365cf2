// Films of video players with OpenGL output, as the renderer draws them: the player renders into
// its screen's texture on the GPU every drawn frame, through the context's own functions.

#include <epoxy/gl.h>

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
// flip, so unflipped the green half lands in the framebuffer's low rows.
class GlFilm : public FakeVideoBackend {
public:
    VideoOutput Output() const override { return VideoOutput::OpenGL; }
    bool RenderToFramebuffer(const GlFramebuffer& target) override {
        ++renders;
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

// The window draws only what changed, but a loaded film may have a new frame at any frame: with
// nothing else moving, every frame of the window still asks the player for its picture.
TEST_F(VideoSurfacesTest, TheWindowDrawsEveryFrameOfALoadedFilmWhileNothingElseChanges) {
    GlRenderer& renderer = capture->Renderer();
    GlRenderTarget target;
    for (int frame = 1; frame <= 5; ++frame) {
        RunFrames(1);
        target.Bind(kWidth, kHeight);
        EXPECT_TRUE(renderer.RenderIfChanged(engine, target.Name(), kWidth, kHeight)) << "frame " << frame;
        EXPECT_EQ(film->renders, frame);
    }
}

}  // namespace
}  // namespace Quenby::Platform
