#pragma once
// Draws the engine's model into an OpenGL framebuffer: the main camera's view of the meshes and
// the world-space canvases, then the screen-space canvases over the whole target. With the XR
// device "Cardboard" loaded, the view is drawn twice, from two eye cameras 64 mm apart along the
// camera's right axis, each into its half of the target through the lens pass; meshes meant for
// one eye (a stereo film's screens) are drawn in that eye only. The same code
// serves the window (framebuffer 0 of its context) and off-screen pictures (a framebuffer object
// of an EGL context). The films of video players with OpenGL output are rendered on the GPU into
// their screens' textures. Needs an OpenGL 3.3 core context current while it lives and draws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/GlTextureCache.h"
#include "platform/gl/GlyphAtlas.h"
#include "platform/gl/LensDistortion.h"
#include "platform/gl/MeshPainter.h"
#include "platform/gl/UiPainter.h"
#include "platform/gl/VideoSurfaces.h"

namespace Quenby::Platform {

class Camera;
class Engine;

class GlRenderer {
public:
    static constexpr float kEyeSeparation = 0.064f;  // metres between the eye cameras
    static constexpr int kSweepInterval = 120;       // frames between clean-ups of unused textures

    // `procAddress` looks up the context's functions (for the video players' decoders). Throws
    // std::runtime_error when a shader does not build or the font cannot be opened.
    explicit GlRenderer(GlProcAddress procAddress);

    void Render(Engine& engine, unsigned framebuffer, int width, int height);
    // The window's draw: like Render, but only when the picture would differ from the one this
    // call last drew (what was gathered, the camera, the size, a texture uploaded or a film frame
    // drawn since). While nothing it is drawn from changed (PictureChanges) it does not even
    // gather. A headset always draws, as its head moves between any two frames. True when it
    // drew.
    bool RenderIfChanged(Engine& engine, unsigned framebuffer, int width, int height);
    // The next RenderIfChanged draws whatever it finds (the window lost its picture).
    void ForgetShown() { m_shown.clear(); }
    LensDistortion& Lens() { return m_lens; }
    // Interface elements the last frame drew (benchmarks report it).
    std::size_t ElementCount() const { return m_ui.ElementCount(); }

private:
    void Prepare(Engine& engine);
    void Paint(Engine& engine, unsigned framebuffer, int width, int height);
    // What decides the picture, as bytes, into `state` (its storage is reused frame to frame).
    void GatherState(int width, int height, std::vector<std::byte>& state) const;
    void DrawView(const Camera& camera, StereoEye eye, Vec3 eyeOffset, float aspect);

    GlTextureCache m_textures;
    GlyphAtlas m_atlas;
    MeshPainter m_meshes;
    UiPainter m_ui;
    LensDistortion m_lens;
    VideoSurfaces m_videos;
    std::vector<std::byte> m_shown;     // the state of the last RenderIfChanged that drew
    std::vector<std::byte> m_gathered;  // this frame's
    std::uint64_t m_shownChanges = 0;
    // PictureChanges::Count() and the size at the last look (drawn or found unchanged).
    std::uint64_t m_lookedChanges = 0;
    int m_lookedWidth = 0;
    int m_lookedHeight = 0;
};

}  // namespace Quenby::Platform
