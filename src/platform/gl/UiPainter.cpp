#include "platform/gl/UiPainter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/gl/GlStateBytes.h"
#include "platform/gl/GlTextureCache.h"
#include "platform/gl/GlyphAtlas.h"
#include "platform/gl/TextLayout.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Quenby::Platform {

namespace {

const char* kVertex = R"(#version 330 core
uniform mat4 uViewProjection;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in float aSlot;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec4 aShapeParams;
layout(location = 7) in float aKind;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
flat out vec4 vShapeParams;
flat out int vSlot;
flat out int vKind;
void main() {
    vSlot = int(aSlot);
    vKind = int(aKind);
    vShape = aShape;
    vShapeParams = aShapeParams;
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
uniform sampler2D uAtlas;
uniform sampler2D uImage;
uniform vec4 uClip;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;         // xy: the point from the shape's centre; zw: the shape's half size
flat in vec4 vShapeParams;  // corner radius, blur, ring width, ring fill
flat in int vSlot;
flat in int vKind;      // 0: plain, 1: rounded box (blurred when blur > 0), 2: ring
out vec4 fragColor;
const float kTurn = 6.2831853;
// Coverage of the pixel by the shape, from its signed distance (negative inside).
float Coverage(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0); }
float ShapeAlpha() {
    vec2 p = vShape.xy, halfSize = vShape.zw;
    if (vKind == 1) {
        float r = min(vShapeParams.x, min(halfSize.x, halfSize.y));
        vec2 q = abs(p) - halfSize + r;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        float blur = vShapeParams.y;
        return blur > 0.0 ? 1.0 - smoothstep(-blur, blur, d) : Coverage(d);
    }
    float width = vShapeParams.z, outer = min(halfSize.x, halfSize.y);
    float alpha = Coverage(abs(length(p) - (outer - width * 0.5)) - width * 0.5);
    float fill = vShapeParams.w;
    if (fill < 1.0) {
        // Clockwise from the top: the arc's end is an edge along the ring.
        float angle = atan(p.x, p.y);
        if (angle < 0.0) angle += kTurn;
        alpha *= Coverage((angle - fill * kTurn) * length(p));
    }
    return alpha;
}
void main() {
    if (vLocal.x < uClip.x || vLocal.y < uClip.y || vLocal.x > uClip.z || vLocal.y > uClip.w) discard;
    fragColor = (vSlot == 0 ? texture(uAtlas, vUv) : texture(uImage, vUv)) * vColor;
    if (vKind != 0) fragColor.a *= ShapeAlpha();
}
)";

constexpr float kUnbounded = 1e9f;
constexpr float kBackdropReach = 2;  // canvas sizes a backdrop reaches beyond each side
constexpr float kRadialStep = 5;     // degrees per segment of a radial fill

// The rim of a radial fill: from the top, clockwise, over `fill` of the turn, through the corners.
std::vector<float> RadialAngles(float fill) {
    const float start = 90, end = 90 - 360 * fill;
    std::vector<float> angles;
    for (float a = start; a > end; a -= kRadialStep) angles.push_back(a);
    for (float corner : {45.0f, -45.0f, -135.0f, -225.0f})
        if (corner < start && corner > end) angles.push_back(corner);
    angles.push_back(end);
    std::sort(angles.begin(), angles.end(), std::greater<>());
    return angles;
}

Vec2 RimPoint(float degrees) {
    float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    float reach = 0.5f / std::max(std::abs(c), std::abs(s));
    return {0.5f + c * reach, 0.5f + s * reach};
}

}  // namespace

Vec2 UiPainter::CanvasFrame::Local(Vec3 world) const {
    Vec3 d = world - origin;
    return {ss > 0 ? Dot(d, axisS) / ss : 0, tt > 0 ? Dot(d, axisT) / tt : 0};
}

UiPainter::UiPainter(GlTextureCache& textures, GlyphAtlas& atlas)
    : m_textures(textures), m_atlas(atlas), m_program("interface", kVertex, kFragment) {
    m_viewProjection = m_program.Uniform("uViewProjection");
    m_clip = m_program.Uniform("uClip");
    m_atlasUnit = m_program.Uniform("uAtlas");
    m_imageUnit = m_program.Uniform("uImage");
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, s)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, slot)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, px)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, radius)));
    glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, kind)));
    for (GLuint i = 0; i < 8; ++i) glEnableVertexAttribArray(i);
    glBindVertexArray(0);
}

UiPainter::~UiPainter() {
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
}

void UiPainter::Prepare(Engine& engine) {
    m_frame = engine.FrameCount();
    m_vertices.clear();
    m_segments.clear();
    m_vertexCount = 0;
    m_glyphState.clear();
    m_world.clear();
    m_screen.clear();
    m_elements = 0;
    if (m_frame % kSweepInterval == 0)
        for (auto it = m_texts.begin(); it != m_texts.end();)
            it = it->second.owner.Expired() ? m_texts.erase(it) : std::next(it);
    std::vector<Canvas*> world, screen;
    for (Canvas* canvas : Canvas::RootCanvases())
        (canvas->renderMode == CanvasRenderMode::WorldSpace ? world : screen).push_back(canvas);
    // World-space canvases are see-through in part: the farthest from the camera goes first.
    const Camera* camera = Camera::Main();
    const Vec3 eye = camera ? camera->GetTransform().Position() : Vec3::Zero();
    auto farther = [&](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return Distance(a->GetTransform().Position(), eye) > Distance(b->GetTransform().Position(), eye);
    };
    std::stable_sort(world.begin(), world.end(), farther);
    for (Canvas* canvas : world) Gather(*canvas, m_world);
    std::stable_sort(screen.begin(), screen.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : screen) Gather(*canvas, m_screen);
    // Uploaded by the first draw: a frame that finds its picture unchanged draws nothing.
    m_uploaded = false;
}

void UiPainter::AppendState(std::vector<std::byte>& out) const {
    AppendBytes(out, m_vertices);
    AppendBytes(out, m_glyphState);
    AppendBytes(out, m_world);
    AppendBytes(out, m_screen);
}

void UiPainter::Gather(Canvas& canvas, std::vector<Batch>& batches) {
    canvas.Refresh();
    auto corners = canvas.Rect().WorldCorners();
    CanvasFrame frame{corners[0], corners[3] - corners[0], corners[1] - corners[0]};
    Walk walk{frame, batches, canvas.renderMode == CanvasRenderMode::ScreenSpaceOverlay ? canvas.ScaleFactor() : 1.0f};
    Visit(canvas.Object(), walk, 1, {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded});
}

void UiPainter::Visit(SceneObject& object, const Walk& walk, float alpha, Clip clip) {
    if (!object.ActiveSelf()) return;
    for (const auto& component : object.Components())
        if (auto* group = ComponentCast<CanvasGroup>(component.get()); group && group->Enabled()) alpha *= group->alpha;
    if (alpha <= 0) return;
    for (const auto& component : object.Components()) {
        if (!component->Enabled()) continue;
        if (auto* image = ComponentCast<Image>(component.get()))
            AddImage(*image, walk, alpha, clip);
        else if (auto* text = ComponentCast<Text>(component.get()))
            AddText(*text, walk, alpha, clip);
    }
    // The mask clips the children, not the object's own graphics.
    if (auto* mask = object.GetComponent<RectMask>(); mask && mask->Enabled())
        if (auto* rect = object.GetComponent<RectTransform>()) {
            Clip own{kUnbounded, kUnbounded, -kUnbounded, -kUnbounded};
            for (Vec3 corner : rect->WorldCorners()) {
                Vec2 local = walk.frame.Local(corner);
                own = {std::min(own.minS, local.x), std::min(own.minT, local.y), std::max(own.maxS, local.x),
                       std::max(own.maxT, local.y)};
            }
            clip = {std::max(clip.minS, own.minS), std::max(clip.minT, own.minT), std::min(clip.maxS, own.maxS),
                    std::min(clip.maxT, own.maxT)};
            if (clip.minS >= clip.maxS || clip.minT >= clip.maxT) return;
        }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.Child(i), walk, alpha, clip);
}

void UiPainter::AddImage(Image& image, const Walk& walk, float alpha, const Clip& clip) {
    RectTransform* rect = image.Rect();
    if (!rect) return;
    const Vec2 size = rect->Size();
    const Vec2 half{size.x * 0.5f, size.y * 0.5f};
    const auto corners = rect->WorldCorners();
    const float white = GlyphAtlas::WhiteUv();
    auto plain = [&](const std::vector<Vec2>& points) { return std::vector<Vec2>(points.size(), Vec2{white, white}); };
    if (image.backdrop->a > 0) {
        // Well beyond the canvas, so that a world-space canvas dims what stands around it too.
        const CanvasFrame& f = walk.frame;
        const std::array<Vec3, 4> around{f.origin - f.axisS * kBackdropReach - f.axisT * kBackdropReach,
                                         f.origin - f.axisS * kBackdropReach + f.axisT * (1 + kBackdropReach),
                                         f.origin + f.axisS * (1 + kBackdropReach) + f.axisT * (1 + kBackdropReach),
                                         f.origin + f.axisS * (1 + kBackdropReach) - f.axisT * kBackdropReach};
        Color dim = image.backdrop;
        dim.a *= alpha;
        const std::vector<Vec2> quad{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        AddTriangles(quad, around, plain(quad), dim, m_atlas.Texture(), walk, clip, {});
    }
    if (image.shadow->blur > 0 && image.shadow->color.a > 0 && size.x > 0 && size.y > 0) {
        const Shadow& shadow = image.shadow;
        const Vec2 reach{(shadow.blur * 2 + std::abs(shadow.offset.x)) / size.x,
                         (shadow.blur * 2 + std::abs(shadow.offset.y)) / size.y};
        const std::vector<Vec2> quad{{-reach.x, -reach.y}, {1 + reach.x, -reach.y},    {1 + reach.x, 1 + reach.y},
                                     {-reach.x, -reach.y}, {1 + reach.x, 1 + reach.y}, {-reach.x, 1 + reach.y}};
        Color dark = shadow.color;
        dark.a *= alpha * image.color->a;
        const Shape shape{ShapeKind::Box, half, shadow.offset, image.cornerRadius, shadow.blur, 0, 1};
        AddTriangles(quad, corners, plain(quad), dark, m_atlas.Texture(), walk, clip, shape);
    }
    Color color = image.color;
    color.a *= alpha;
    if (color.a <= 0) return;
    const float fill = image.type == ImageType::Filled ? Clamp01(image.fillAmount) : 1.0f;
    if (fill <= 0) return;
    const bool ring = image.ringWidth > 0;
    Shape shape{};
    if (ring)
        shape = {ShapeKind::Ring,
                 half,
                 {0, 0},
                 0,
                 0,
                 image.ringWidth,
                 image.fillMethod == FillMethod::Radial360 ? fill : 1.0f};
    else if (image.cornerRadius > 0)
        shape = {ShapeKind::Box, half, {0, 0}, image.cornerRadius, 0, 0, 1};
    std::vector<Vec2> points;
    if (ring || fill >= 1 || image.fillMethod != FillMethod::Radial360) {
        float s1 = !ring && image.fillMethod == FillMethod::Horizontal ? fill : 1;
        float t1 = !ring && image.fillMethod == FillMethod::Vertical ? fill : 1;
        points = {{0, 0}, {s1, 0}, {s1, t1}, {0, 0}, {s1, t1}, {0, t1}};
    } else {
        std::vector<float> angles = RadialAngles(fill);
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
            points.push_back({0.5f, 0.5f});
            points.push_back(RimPoint(angles[i]));
            points.push_back(RimPoint(angles[i + 1]));
        }
    }
    ++m_elements;
    if (image.texture)
        AddTriangles(points, corners, points, color, m_textures.Get(image.texture, m_frame), walk, clip, shape);
    else
        AddTriangles(points, corners, plain(points), color, m_atlas.Texture(), walk, clip, shape);
}

void UiPainter::AddText(Text& text, const Walk& walk, float alpha, const Clip& clip) {
    RectTransform* rect = text.Rect();
    if (!rect) return;
    Color color = text.color;
    color.a *= alpha;
    if (color.a <= 0) return;
    Vec2 size = rect->Size();
    if (size.x <= 0 || size.y <= 0) return;
    LaidOutText& laid = m_texts[&text];
    if (laid.owner.Get() != &text || laid.text != text.text || laid.fontSize != text.fontSize ||
        laid.richText != text.richText || laid.minFontScale != text.minFontScale || laid.alignment != text.alignment ||
        !(laid.size == size) || laid.pixelsPerUnit != walk.pixelsPerUnit ||
        laid.atlasGeneration != m_atlas.Generation()) {
        laid = {text.GetHandle<Text>(),
                text.text,
                text.fontSize,
                text.richText,
                text.minFontScale,
                text.alignment,
                size,
                walk.pixelsPerUnit,
                0,
                {},
                {},
                {}};
        Vec2 low{1e30f, 1e30f}, high{-1e30f, -1e30f};
        for (const GlyphQuad& q : TextLayout::Lay(m_atlas, text.Runs(), size.x, size.y, walk.pixelsPerUnit,
                                                  text.minFontScale, text.alignment)) {
            low = {std::min(low.x, q.x0), std::min(low.y, q.y0)};
            high = {std::max(high.x, q.x1), std::max(high.y, q.y1)};
            Vec2 a{q.x0 / size.x, q.y0 / size.y}, b{q.x1 / size.x, q.y1 / size.y};
            laid.points.insert(laid.points.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
            laid.uvs.insert(laid.uvs.end(),
                            {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}});
        }
        if (high.x >= low.x) laid.ink = {low.x, low.y, high.x - low.x, high.y - low.y};
        // Read after laying out: glyphs that found no room start the atlas afresh next frame.
        laid.atlasGeneration = m_atlas.Generation();
        laid.version = ++m_layouts;
    }
    text.inkBounds = laid.ink;
    if (laid.points.empty()) return;
    ++m_elements;
    AddGlyphs(laid, rect->WorldCorners(), color, walk, clip);
}

UiPainter::Batch& UiPainter::BatchFor(std::vector<Batch>& batches, unsigned texture, const Clip& clip) {
    // A batch draws with the atlas (text, plain rectangles) and one picture; a new one starts
    // when another picture comes or the clip changes.
    const bool atlas = texture == m_atlas.Texture();
    auto fits = [&](const Batch& b) { return b.clip == clip && (atlas || !b.image || b.image == texture); };
    if (batches.empty() || !fits(batches.back())) batches.push_back({0, clip, static_cast<int>(m_vertexCount), 0});
    if (!atlas) batches.back().image = texture;
    return batches.back();
}

void UiPainter::AddGlyphs(const LaidOutText& laid, const std::array<Vec3, 4>& corners, const Color& color,
                          const Walk& walk, const Clip& clip) {
    Batch& batch = BatchFor(walk.batches, m_atlas.Texture(), clip);
    const CanvasFrame& f = walk.frame;
    // Where among the gathered vertices the glyphs go, and all that decides them.
    AppendBytes(m_glyphState, std::array<std::uint64_t, 2>{m_vertices.size(), laid.version});
    AppendBytes(m_glyphState, corners);
    AppendBytes(m_glyphState, std::array{color.r, color.g, color.b, color.a, f.ss, f.tt});
    AppendBytes(m_glyphState, std::array{f.origin, f.axisS, f.axisT});
    m_segments.push_back({0, 0, &laid, corners, color, f});
    m_vertexCount += laid.points.size();
    batch.count += static_cast<int>(laid.points.size());
}

void UiPainter::AddTriangles(const std::vector<Vec2>& points, const std::array<Vec3, 4>& corners,
                             const std::vector<Vec2>& uvs, const Color& color, unsigned texture, const Walk& walk,
                             const Clip& clip, const Shape& shape) {
    Batch& batch = BatchFor(walk.batches, texture, clip);
    const float slot = texture == m_atlas.Texture() ? 0.0f : 1.0f;
    const std::size_t from = m_vertices.size();
    Emit(m_vertices, points, corners, uvs, color, slot, walk.frame, shape);
    if (!m_segments.empty() && !m_segments.back().text && m_segments.back().from + m_segments.back().count == from)
        m_segments.back().count += points.size();
    else
        m_segments.push_back({from, points.size(), nullptr, {}, {}, walk.frame});
    m_vertexCount += points.size();
    batch.count += static_cast<int>(points.size());
}

void UiPainter::Emit(std::vector<Vertex>& out, const std::vector<Vec2>& points, const std::array<Vec3, 4>& corners,
                     const std::vector<Vec2>& uvs, const Color& color, float slot, const CanvasFrame& frame,
                     const Shape& shape) {
    const Vec3 origin = corners[0], axisS = corners[3] - corners[0], axisT = corners[1] - corners[0];
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec3 p = origin + axisS * points[i].x + axisT * points[i].y;
        Vec2 local = frame.Local(p);
        // The point from the shape's centre, in the rectangle's units.
        const Vec2 fromCentre{(points[i].x - 0.5f) * 2 * shape.half.x - shape.offset.x,
                              (points[i].y - 0.5f) * 2 * shape.half.y - shape.offset.y};
        out.push_back({p.x,
                       p.y,
                       p.z,
                       uvs[i].x,
                       uvs[i].y,
                       color.r,
                       color.g,
                       color.b,
                       color.a,
                       local.x,
                       local.y,
                       slot,
                       fromCentre.x,
                       fromCentre.y,
                       shape.half.x,
                       shape.half.y,
                       shape.radius,
                       shape.blur,
                       shape.ringWidth,
                       shape.fill,
                       static_cast<float>(shape.kind)});
    }
}

void UiPainter::Assemble() {
    m_drawn.clear();
    m_drawn.reserve(m_vertexCount);
    for (const Segment& segment : m_segments) {
        if (segment.text)
            Emit(m_drawn, segment.text->points, segment.corners, segment.text->uvs, segment.color, 0, segment.frame,
                 {});
        else
            m_drawn.insert(m_drawn.end(), m_vertices.begin() + static_cast<std::ptrdiff_t>(segment.from),
                           m_vertices.begin() + static_cast<std::ptrdiff_t>(segment.from + segment.count));
    }
}

void UiPainter::DrawWorld(const Mat4& viewProjection) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    Draw(m_world, viewProjection);
    glDepthMask(GL_TRUE);
}

void UiPainter::DrawScreen(int width, int height) {
    glDisable(GL_DEPTH_TEST);
    Draw(m_screen, Mat4::Pixels(static_cast<float>(width), static_cast<float>(height)));
}

void UiPainter::Draw(const std::vector<Batch>& batches, const Mat4& viewProjection) {
    if (batches.empty()) return;
    if (!m_uploaded) {
        Assemble();
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_drawn.size() * sizeof(Vertex)), m_drawn.data(),
                     GL_STREAM_DRAW);
        m_uploaded = true;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    m_program.Use();
    glUniformMatrix4fv(m_viewProjection, 1, GL_FALSE, viewProjection.Data());
    glUniform1i(m_atlasUnit, 0);
    glUniform1i(m_imageUnit, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlas.Texture());
    glBindVertexArray(m_vao);
    for (const Batch& batch : batches) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.image ? batch.image : m_textures.White());
        glUniform4f(m_clip, batch.clip.minS, batch.clip.minT, batch.clip.maxS, batch.clip.maxT);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

}  // namespace Quenby::Platform
