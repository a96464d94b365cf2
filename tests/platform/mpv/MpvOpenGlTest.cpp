// The OpenGL output of the libmpv backend, as the window runtime uses it: a film rendered into a
// framebuffer object of an EGL context on Mesa's surfaceless platform (no display needed), read
// back to see its colours. Skipped where no such context can be made.

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/PictureChanges.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/Process.h"

namespace Quenby::Testing {
namespace {

// A current OpenGL context with no surface, and a 128 x 64 framebuffer object in it.
class SurfacelessContext {
public:
    SurfacelessContext() {
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return;
        m_display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) return;
        eglBindAPI(EGL_OPENGL_API);
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            return;
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        m_ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~SurfacelessContext() {
        if (m_context != EGL_NO_CONTEXT) {
            glDeleteFramebuffers(1, &m_fbo);
            glDeleteTextures(1, &m_texture);
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        if (m_display != EGL_NO_DISPLAY) eglTerminate(m_display);
    }
    bool Ready() const { return m_ready; }
    Platform::GlFramebuffer Target() const {
        return {[](void*, const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); },
                nullptr,
                static_cast<int>(m_fbo),
                kWidth,
                kHeight,
                false};
    }
    // The pixel at (x, y) from the bottom-left corner, as RGBA.
    std::array<unsigned char, 4> Pixel(int x, int y) const {
        std::array<unsigned char, 4> rgba{};
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    static constexpr int kWidth = 128, kHeight = 64;

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_texture = 0, m_fbo = 0;
    bool m_ready = false;
};

bool Near(std::array<unsigned char, 4> pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) < 40 && std::abs(pixel[1] - g) < 40 && std::abs(pixel[2] - b) < 40;
}

class MpvOpenGlTest : public EngineFixture {
protected:
    // A one-second 64×64 film of each colour of the two, side by side ("hstack") or one after the
    // other ("concat").
    std::filesystem::path TwoColourFilm(const std::string& name, const std::string& join) {
        const auto film = Dir() / name;
        const ProcessResult made =
            RunProcess("/usr/bin/ffmpeg",
                       {"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
                        "color=c=0xD02020:s=64x64:r=24:d=1[a];color=c=0x2040D0:s=64x64:r=24:d=1[b];[a][b]" + join,
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", film.string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return film;
    }
    // A player in a scene of its own, its film drawn with libmpv's OpenGL output.
    Platform::VideoPlayer& OpenGlPlayer() {
        Platform::MpvOptions options;
        options.output = Platform::VideoOutput::OpenGL;
        engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
        Platform::VideoPlayer* player = nullptr;
        LoadScene("Test", [&](Platform::Scene& scene) {
            player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
        });
        return *player;
    }
};

TEST_F(MpvOpenGlTest, RendersTheFilmIntoTheFramebufferOfTheCallersContext) {
    SurfacelessContext gl;
    if (!gl.Ready()) GTEST_SKIP() << "no surfaceless EGL context with OpenGL 3.3 here";
    // One second: red left half, blue right half.
    const auto film = TwoColourFilm("halves.mp4", "hstack");
    ASSERT_FALSE(HasFailure());
    Platform::VideoPlayer* player = &OpenGlPlayer();
    bool firstFrame = false;
    player->onReady = [&] { player->Play(); };
    player->onFirstFrameReady = [&] { firstFrame = true; };
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    // The window runtime's draw step: one render per frame.
    for (int frame = 0; frame < 300 && !firstFrame; ++frame) {
        RunFrames(1);
        player->RenderToFramebuffer(gl.Target());
    }
    ASSERT_TRUE(firstFrame);
    EXPECT_TRUE(Near(gl.Pixel(SurfacelessContext::kWidth / 8, SurfacelessContext::kHeight / 2), 0xD0, 0x20, 0x20));
    EXPECT_TRUE(Near(gl.Pixel(SurfacelessContext::kWidth * 7 / 8, SurfacelessContext::kHeight / 2), 0x20, 0x40, 0xD0));
}

// What the window draws from: a paused film counts no change of the picture once its frame is
// taken, and a seek while paused counts one, whose render shows the frame of the new place
// even when the window comes to it late.
TEST_F(MpvOpenGlTest, APausedFilmCountsNoChangeUntilASeekBringsItsNewFrame) {
    SurfacelessContext gl;
    if (!gl.Ready()) GTEST_SKIP() << "no surfaceless EGL context with OpenGL 3.3 here";
    // Red for a second, then blue for a second.
    const auto film = TwoColourFilm("red-then-blue.mp4", "concat");
    ASSERT_FALSE(HasFailure());
    Platform::VideoPlayer* player = &OpenGlPlayer();
    bool firstFrame = false;
    player->onReady = [&] { player->Play(); };
    player->onFirstFrameReady = [&] {
        firstFrame = true;
        player->Pause();
    };
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    // The window's draw step, which renders the film only when the picture changed.
    auto frame = [&] {
        const std::uint64_t before = Platform::PictureChanges::Count();
        RunFrames(1);
        const bool changed = Platform::PictureChanges::Count() != before;
        if (changed) player->RenderToFramebuffer(gl.Target());
        return changed;
    };
    for (int i = 0; i < 300 && !firstFrame; ++i) frame();
    ASSERT_TRUE(firstFrame);
    using Clock = std::chrono::steady_clock;
    // Once the frames the pause brings are taken, the film stands still: a stretch of 300 ms
    // without a change comes (within 10 s).
    bool still = false;
    for (auto deadline = Clock::now() + std::chrono::seconds(10), quietSince = Clock::now();
         !still && Clock::now() < deadline;) {
        if (frame()) quietSince = Clock::now();
        still = Clock::now() - quietSince >= std::chrono::milliseconds(300);
    }
    EXPECT_TRUE(still) << "a paused film kept changing the picture";
    auto middle = [&] { return gl.Pixel(SurfacelessContext::kWidth / 2, SurfacelessContext::kHeight / 2); };
    EXPECT_TRUE(Near(middle(), 0xD0, 0x20, 0x20));

    // The window comes back a second later, as a busy machine's may: mpv has stopped waiting
    // for the seek's frame to be rendered by then, and the frame must still be drawn.
    player->SeekTo(1500);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (auto deadline = Clock::now() + std::chrono::seconds(10);
         !Near(middle(), 0x20, 0x40, 0xD0) && Clock::now() < deadline;)
        frame();
    EXPECT_TRUE(Near(middle(), 0x20, 0x40, 0xD0)) << "the seek's frame was not drawn";
}

}  // namespace
}  // namespace Quenby::Testing
