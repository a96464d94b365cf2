#include "platform/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <array>

#include "platform/core/Engine.h"
#include "platform/core/PictureChanges.h"
#include "platform/core/SceneObject.h"
#include "platform/gl/GlStateBytes.h"
#include "platform/render/Camera.h"

namespace Quenby::Platform {

GlRenderer::GlRenderer(GlProcAddress procAddress)
    : m_atlas(GlyphAtlas::DefaultFontFiles()), m_meshes(m_textures), m_ui(m_textures, m_atlas), m_videos(procAddress) {}

void GlRenderer::Render(Engine& engine, unsigned framebuffer, int width, int height) {
    // A minimised window has no pixels to draw.
    if (width <= 0 || height <= 0) return;
    Prepare(engine);
    Paint(engine, framebuffer, width, height);
}

bool GlRenderer::RenderIfChanged(Engine& engine, unsigned framebuffer, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const bool headset = engine.GetXRDevice().LoadedDeviceName() != XRDevice::kNone;
    // Nothing the picture is drawn from has changed since the last look: the one shown stands,
    // and is neither laid out nor gathered again.
    const bool looked = !m_shown.empty() && m_lookedWidth == width && m_lookedHeight == height;
    if (!headset && looked && PictureChanges::Count() == m_lookedChanges) return false;
    Prepare(engine);
    GatherState(width, height, m_gathered);
    const bool same = SameBytes(m_gathered, m_shown) && m_textures.Changes() == m_shownChanges;
    if (headset || !same) {
        Paint(engine, framebuffer, width, height);
        std::swap(m_shown, m_gathered);
        m_shownChanges = m_textures.Changes();
    }
    // Read after laying out and drawing, which may settle positions or textures themselves.
    m_lookedChanges = PictureChanges::Count();
    m_lookedWidth = width;
    m_lookedHeight = height;
    return headset || !same;
}

void GlRenderer::Prepare(Engine& engine) {
    if (engine.FrameCount() % kSweepInterval == 0) m_textures.Sweep();
    m_atlas.BeginFrame();
    // Gathering brings every texture up to date (films draw their frames) before drawing starts.
    m_meshes.Prepare(engine, m_videos.Gather(engine, m_textures));
    m_ui.Prepare(engine);
}

void GlRenderer::GatherState(int width, int height, std::vector<std::byte>& state) const {
    state.clear();
    AppendBytes(state, std::array{width, height});
    if (const Camera* camera = Camera::Main()) {
        const Transform& t = camera->GetTransform();
        AppendBytes(state, std::array{t.Position()});
        AppendBytes(state, std::array{t.Rotation()});
        AppendBytes(state, std::array<float, 3>{camera->fieldOfView, camera->nearClipPlane, camera->farClipPlane});
    }
    m_meshes.AppendState(state);
    m_ui.AppendState(state);
}

void GlRenderer::Paint(Engine& engine, unsigned framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (const Camera* camera = Camera::Drawn()) {
        if (engine.GetXRDevice().LoadedDeviceName() == XRDevice::kCardboard) {
            const float scale = engine.GetXRDevice().EyeTextureResolutionScale();
            const int eyeWidth = std::max(1, static_cast<int>(width / 2 * scale));
            const int eyeHeight = std::max(1, static_cast<int>(height * scale));
            const float aspect = static_cast<float>(width / 2) / static_cast<float>(height);
            for (int eye = 0; eye < 2; ++eye) {
                m_lens.BindEye(eye, eyeWidth, eyeHeight);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                DrawView(*camera, eye == 0 ? StereoEye::Left : StereoEye::Right,
                         Vec3::Right() * (kEyeSeparation * (eye == 0 ? -0.5f : 0.5f)), aspect);
            }
            m_lens.Compose(framebuffer, width, height);
        } else {
            DrawView(*camera, StereoEye::Left, Vec3::Zero(), static_cast<float>(width) / static_cast<float>(height));
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    m_ui.DrawScreen(width, height);
}

void GlRenderer::DrawView(const Camera& camera, StereoEye eye, Vec3 eyeOffset, float aspect) {
    const Transform& t = camera.GetTransform();
    Vec3 position = t.Position() + t.Rotation() * eyeOffset;
    Mat4 viewProjection = Mat4::Perspective(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane) *
                          Mat4::View(position, t.Rotation());
    m_meshes.Draw(viewProjection, eye);
    m_ui.DrawWorld(viewProjection);
}

}  // namespace Quenby::Platform
