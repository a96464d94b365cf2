#pragma once
// Lays a label's text out in its rectangle: UTF-8 runs of one size each (rich-text size tags
// already applied), words wrapped at the rectangle's width and at line breaks, each line centred,
// the block centred vertically. Text that does not fit its rectangle is shrunk step by step, down
// to a minimum share of its size, and then cut: the lines below the rectangle are left out and the
// last line kept (or one still too wide) ends in an ellipsis; a rectangle too narrow for the
// ellipsis shows nothing. Sizes are interface units; glyphs are rasterised at the size they
// take in pixels, so text stays sharp at any canvas scale.

#include <string_view>
#include <vector>

#include "platform/ui/Text.h"

namespace Quenby::Platform {

class GlyphAtlas;

struct GlyphQuad {
    // In the rectangle's units, origin at its lower-left corner; (u0, v0) is drawn at (x0, y0).
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class TextLayout {
public:
    // `pixelsPerUnit`: how many pixels one interface unit covers where the text is drawn;
    // `minScale`: the smallest share of its size the text may shrink to.
    static std::vector<GlyphQuad> Lay(GlyphAtlas& atlas, const std::vector<TextRun>& runs, float width, float height,
                                      float pixelsPerUnit, float minScale = 1,
                                      TextAlignment alignment = TextAlignment::Center);
    // The code points of UTF-8 text; a malformed byte reads as U+FFFD.
    static std::vector<char32_t> Decode(std::string_view utf8);
};

}  // namespace Quenby::Platform
