#include "platform/gl/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/GlyphAtlas.h"

namespace Quenby::Platform {

namespace {

struct Piece {
    char32_t codepoint;
    int size;
};

struct Line {
    std::vector<Piece> pieces;
    float width = 0;
};

// Raster size in pixels of text `size` units tall, and units per raster pixel.
struct RasterScale {
    int pixels;
    float unitsPerPixel;
};

RasterScale ScaleOf(int size, float pixelsPerUnit) {
    int pixels = GlyphAtlas::ClampPixels(static_cast<int>(std::lround(size * pixelsPerUnit)));
    return {pixels, static_cast<float>(size) / static_cast<float>(pixels)};
}

constexpr float kShrinkStep = 0.05f;

}  // namespace

std::vector<char32_t> TextLayout::Decode(std::string_view utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

std::vector<GlyphQuad> TextLayout::Lay(GlyphAtlas& atlas, const std::vector<TextRun>& runs, float width, float height,
                                       float pixelsPerUnit, float minScale, TextAlignment alignment) {
    auto advanceOf = [&](const Piece& p) {
        RasterScale s = ScaleOf(p.size, pixelsPerUnit);
        return static_cast<float>(atlas.Get(p.codepoint, s.pixels).advance) * s.unitsPerPixel;
    };
    auto skipOf = [&](const Line& line) {
        float skip = 0;
        for (const Piece& p : line.pieces) {
            RasterScale s = ScaleOf(p.size, pixelsPerUnit);
            skip = std::max(skip, atlas.Metrics(s.pixels).lineSkip * s.unitsPerPixel);
        }
        return skip;
    };

    // Words (with the spaces before them) wrapped greedily into lines, at `scale` of the sizes.
    auto wrap = [&](float scale) {
        std::vector<Line> lines(1);
        std::vector<Piece> word;
        float wordWidth = 0;
        auto placeWord = [&] {
            if (word.empty()) return;
            Line& line = lines.back();
            if (!line.pieces.empty() && line.width + wordWidth > width) {
                // The spaces that led the word stay at the end of the line before.
                auto firstVisible =
                    std::find_if(word.begin(), word.end(), [](const Piece& p) { return p.codepoint != U' '; });
                float dropped = 0;
                for (auto it = word.begin(); it != firstVisible; ++it) dropped += advanceOf(*it);
                word.erase(word.begin(), firstVisible);
                wordWidth -= dropped;
                lines.emplace_back();
            }
            Line& target = lines.back();
            target.pieces.insert(target.pieces.end(), word.begin(), word.end());
            target.width += wordWidth;
            word.clear();
            wordWidth = 0;
        };
        for (const TextRun& run : runs) {
            const int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
            for (char32_t cp : Decode(run.text)) {
                if (cp == U'\n') {
                    placeWord();
                    lines.emplace_back();
                    continue;
                }
                if (cp == U' ' && !word.empty() && word.back().codepoint != U' ') placeWord();
                Piece piece{cp, size};
                word.push_back(piece);
                wordWidth += advanceOf(piece);
            }
        }
        placeWord();
        return lines;
    };
    auto fits = [&](const std::vector<Line>& lines) {
        float total = 0;
        for (const Line& line : lines) {
            if (line.width > width) return false;
            total += skipOf(line);
        }
        return total <= height;
    };

    // Shrunk step by step until it fits, down to `minScale`; what still does not fit is cut.
    float scale = 1;
    std::vector<Line> lines = wrap(scale);
    while (!fits(lines) && scale > minScale) {
        scale = std::max(minScale, scale - kShrinkStep);
        lines = wrap(scale);
    }
    if (!fits(lines)) {
        std::size_t kept = 0;
        float used = 0;
        while (kept < lines.size() && (kept == 0 || used + skipOf(lines[kept]) <= height))
            used += skipOf(lines[kept++]);
        const bool dropped = kept < lines.size();
        lines.resize(kept);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            if (line.width <= width && !(dropped && i + 1 == lines.size())) continue;
            // Trailing spaces go first, then as many glyphs as the ellipsis needs room for.
            const int size = line.pieces.empty() ? std::max(1, static_cast<int>(std::lround(runs.front().size * scale)))
                                                 : line.pieces.back().size;
            const Piece ellipsis{U'\u2026', size};
            const float room = width - advanceOf(ellipsis);
            while (!line.pieces.empty() && (line.width > room || line.pieces.back().codepoint == U' ')) {
                line.width -= advanceOf(line.pieces.back());
                line.pieces.pop_back();
            }
            // A rectangle narrower than the ellipsis itself shows nothing rather than run over.
            if (room < 0) {
                line = {};
                continue;
            }
            line.pieces.push_back(ellipsis);
            line.width += advanceOf(ellipsis);
        }
    }

    // Each line as tall as its largest size; the block centred.
    std::vector<float> ascents, skips;
    float total = 0;
    for (const Line& line : lines) {
        float ascent = 0;
        for (const Piece& p : line.pieces) {
            RasterScale s = ScaleOf(p.size, pixelsPerUnit);
            ascent = std::max(ascent, atlas.Metrics(s.pixels).ascent * s.unitsPerPixel);
        }
        ascents.push_back(ascent);
        skips.push_back(skipOf(line));
        total += skips.back();
    }
    std::vector<GlyphQuad> quads;
    float top = (height + total) * 0.5f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float baseline = top - ascents[i];
        float x = alignment == TextAlignment::Left ? 0 : (width - lines[i].width) * 0.5f;
        for (const Piece& p : lines[i].pieces) {
            RasterScale s = ScaleOf(p.size, pixelsPerUnit);
            Glyph g = atlas.Get(p.codepoint, s.pixels);
            if (g.drawn) {
                float cellTop = baseline + g.ascent * s.unitsPerPixel;
                quads.push_back({x, cellTop - g.height * s.unitsPerPixel, x + g.width * s.unitsPerPixel, cellTop, g.u0,
                                 g.v1, g.u1, g.v0});
            }
            x += g.advance * s.unitsPerPixel;
        }
        top -= skips[i];
    }
    return quads;
}

}  // namespace Quenby::Platform
