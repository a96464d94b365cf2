#pragma once
// Glyphs of a list of fonts (each glyph from the first font that has it: interface text, then
// the fallback for glyphs it lacks, then the icons) rasterised by SDL2_ttf at the sizes asked for and kept in one OpenGL texture
// (white, coverage in alpha), packed in shelves, beside an opaque white block that plain
// rectangles are drawn with (so text and rectangles share one texture). When the texture is full, glyphs that do not fit
// are left out of this frame and the atlas starts afresh at the next BeginFrame. Needs the
// renderer's context current.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quenby::Platform {

struct Glyph {
    // Texture coordinates of the glyph's cell (v grows downwards in the cell).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // The cell, in pixels: its top is the font's ascent line, its left the pen position.
    int width = 0, height = 0;
    int advance = 0;
    int ascent = 0;      // of the font the glyph comes from: where the cell's top stands above the baseline
    bool drawn = false;  // false: nothing to draw (blank, missing or no room)
};

struct FontMetrics {
    int ascent = 0;
    int lineSkip = 0;
};

class GlyphAtlas {
public:
    static constexpr int kSize = 2048;
    // Font sizes are kept within these pixel sizes.
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 160;
    static constexpr int kWhiteBlock = 4;  // texels along each side of the white block

    // Throws std::runtime_error naming the first font when it cannot be opened; a later one that
    // cannot be opened is left out, with a line in the log.
    explicit GlyphAtlas(std::vector<std::string> fontFiles);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();

    // Inter for the interface (or $QUENBY_FONT when set), DejaVu Sans for what it lacks (or first
    // when Inter is not installed), the Material Design icons.
    static std::vector<std::string> DefaultFontFiles();
    static int ClampPixels(int pixels);

    void BeginFrame();
    Glyph Get(char32_t codepoint, int pixels);
    FontMetrics Metrics(int pixels);
    unsigned Texture() const { return m_texture; }
    // A texture coordinate inside the white block.
    static float WhiteUv() { return (kWhiteBlock * 0.5f) / kSize; }
    // Changes each time the atlas starts afresh (laid-out text must then be laid out again).
    std::uint64_t Generation() const { return m_generation; }

private:
    struct Font;
    Font& FontOf(std::size_t face, int pixels);
    Glyph Rasterise(char32_t codepoint, int pixels);
    void Clear();

    std::vector<std::string> m_fontFiles;
    std::map<std::pair<std::size_t, int>, std::unique_ptr<Font>> m_fonts;
    std::map<std::pair<int, char32_t>, Glyph> m_glyphs;
    unsigned m_texture = 0;
    int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
    bool m_full = false;
    std::uint64_t m_generation = 0;
};

}  // namespace Quenby::Platform
