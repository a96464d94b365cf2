#pragma once
// Draws the interface model: the canvases' images (texture, colour, fill amount, rounded corners,
// rings and soft shadows cut by their signed distance in the fragment shader, modal backdrops) and text labels,
// in hierarchy order, faded by their canvas groups and clipped to the rectangles of the RectMasks
// above them. Prepare gathers one frame's elements into one vertex buffer; world-space canvases
// are then drawn through each eye's view (farthest first), the screen-space ones once over the
// whole target, lowest sorting order first. A batch draws with the glyph atlas (text and plain rectangles) and one
// picture, so a list of items (picture, title, bar) takes one draw call per picture.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Handle.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/Mat4.h"
#include "platform/ui/Text.h"

namespace Quenby::Platform {

class Canvas;
class Engine;
class GlTextureCache;
class GlyphAtlas;
class Image;
class SceneObject;

class UiPainter {
public:
    static constexpr int kSweepInterval = 120;  // frames between clean-ups of destroyed labels' layouts

    UiPainter(GlTextureCache& textures, GlyphAtlas& atlas);
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;
    ~UiPainter();

    void Prepare(Engine& engine);
    // Depth-tested against what is already drawn, without writing depth.
    void DrawWorld(const Mat4& viewProjection);
    void DrawScreen(int width, int height);
    // Elements gathered by the last Prepare.
    std::size_t ElementCount() const { return m_elements; }
    // Appends what the last Prepare gathered, as bytes: equal bytes draw the same picture.
    void AppendState(std::vector<std::byte>& out) const;

private:
    struct Vertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
        float s, t;                  // position in the canvas's own rectangle, for clipping
        float slot;                  // 0: the glyph atlas, 1: the batch's picture
        float px, py, halfX, halfY;  // the point from the shape's centre, the shape's half size
        float radius, blur, ringWidth, fill;
        float kind;
    };
    enum class ShapeKind { Plain = 0, Box = 1, Ring = 2 };
    // How the fragment shader cuts a quad: a rounded box (soft-edged when blurred) or a ring, by
    // its signed distance; rectangle units.
    struct Shape {
        ShapeKind kind = ShapeKind::Plain;
        Vec2 half{0, 0};
        Vec2 offset{0, 0};
        float radius = 0, blur = 0, ringWidth = 0, fill = 1;
    };
    struct Clip {
        float minS, minT, maxS, maxT;
        bool operator==(const Clip&) const = default;
    };
    struct Batch {
        unsigned image;  // the picture besides the glyph atlas; 0: none yet
        Clip clip;
        int first;
        int count;
    };
    // The frame of a canvas: its lower-left corner and the axes of its rectangle, in the world.
    struct CanvasFrame {
        CanvasFrame(Vec3 origin, Vec3 axisS, Vec3 axisT)
            : origin(origin), axisS(axisS), axisT(axisT), ss(Dot(axisS, axisS)), tt(Dot(axisT, axisT)) {}
        Vec3 origin, axisS, axisT;
        float ss, tt;  // the axes' squared lengths, asked for at every vertex
        Vec2 Local(Vec3 world) const;
    };
    // A label's layout, kept while what it depends on stays the same.
    struct LaidOutText {
        Handle<Text> owner;
        std::string text;
        int fontSize;
        bool richText;
        float minFontScale;
        TextAlignment alignment;
        Vec2 size;
        float pixelsPerUnit;
        std::uint64_t atlasGeneration;
        std::vector<Vec2> points, uvs;
        Rect ink;                   // the glyphs' box, in the rectangle's units
        std::uint64_t version = 0;  // a new number each time it is laid out
    };
    // A run of the vertices in drawing order: some of the gathered ones, or a label's glyphs,
    // made only when the picture is drawn (a label's many glyphs are known by its layout's
    // version, where it stands and its colour, so an unchanged picture never builds them).
    struct Segment {
        std::size_t from = 0, count = 0;  // gathered vertices
        const LaidOutText* text = nullptr;
        std::array<Vec3, 4> corners{};
        Color color;
        CanvasFrame frame{{}, {}, {}};
    };
    struct Walk {
        const CanvasFrame& frame;
        std::vector<Batch>& batches;
        float pixelsPerUnit;
    };

    void Gather(Canvas& canvas, std::vector<Batch>& batches);
    void Visit(SceneObject& object, const Walk& walk, float alpha, Clip clip);
    void AddImage(Image& image, const Walk& walk, float alpha, const Clip& clip);
    void AddText(Text& text, const Walk& walk, float alpha, const Clip& clip);
    // Appends a triangle list over the parallelogram of `corners` at rectangle points (s, t).
    void AddTriangles(const std::vector<Vec2>& points, const std::array<Vec3, 4>& corners, const std::vector<Vec2>& uvs,
                      const Color& color, unsigned texture, const Walk& walk, const Clip& clip, const Shape& shape);
    // The glyphs of `laid` at `corners`, in the atlas's batch, made when drawing.
    void AddGlyphs(const LaidOutText& laid, const std::array<Vec3, 4>& corners, const Color& color, const Walk& walk,
                   const Clip& clip);
    // The batch of `batches` that draws with `texture` under `clip`, begun when the last does not fit.
    Batch& BatchFor(std::vector<Batch>& batches, unsigned texture, const Clip& clip);
    static void Emit(std::vector<Vertex>& out, const std::vector<Vec2>& points, const std::array<Vec3, 4>& corners,
                     const std::vector<Vec2>& uvs, const Color& color, float slot, const CanvasFrame& frame,
                     const Shape& shape);
    // Every vertex in drawing order into m_drawn.
    void Assemble();
    void Draw(const std::vector<Batch>& batches, const Mat4& viewProjection);

    GlTextureCache& m_textures;
    GlyphAtlas& m_atlas;
    GlProgram m_program;
    int m_viewProjection, m_clip, m_atlasUnit, m_imageUnit;
    unsigned m_vao = 0, m_vbo = 0;
    std::uint64_t m_frame = 0;
    std::size_t m_elements = 0;
    std::vector<Vertex> m_vertices;       // gathered: of everything but labels' glyphs
    std::vector<Segment> m_segments;      // the drawing order
    std::size_t m_vertexCount = 0;        // in drawing order, glyphs included
    std::vector<std::byte> m_glyphState;  // what decides the labels' glyphs, as bytes
    std::vector<Vertex> m_drawn;          // assembled for the draw
    std::uint64_t m_layouts = 0;
    bool m_uploaded = false;  // m_drawn is in m_vbo
    std::vector<Batch> m_world, m_screen;
    std::map<const Text*, LaidOutText> m_texts;
};

}  // namespace Quenby::Platform
