#pragma once
// A text label. With rich text on, size tags change the size of the text they enclose:
// "Titolo <size=40>grande</size> fine" draws "grande" at 40 and the rest at `fontSize`. Tags nest;
// a tag that is not a well-formed size tag is drawn as written, and an unclosed size runs to the end.

#include <string>
#include <vector>

#include "platform/core/PictureChanges.h"
#include "platform/core/Rect.h"
#include "platform/ui/Graphic.h"

namespace Quenby::Platform {

// Where each line stands across the rectangle.
enum class TextAlignment { Center, Left };

struct TextRun {
    std::string text;
    int size = 0;
    bool operator==(const TextRun&) const = default;
};

class Text : public Graphic {
public:
    Watched<std::string> text;
    Watched<int> fontSize = 14;
    Watched<bool> richText = true;
    // Text too large for the rectangle shrinks down to this share of its size, then is cut with "…".
    Watched<float> minFontScale = 0.7f;
    Watched<TextAlignment> alignment = TextAlignment::Center;
    // Where the renderer last drew the glyphs, in the rectangle's units from its lower-left corner
    // (empty until drawn): what the layout check holds against the rectangle.
    Platform::Rect inkBounds;

    // The text cut into runs of one size each, tags removed; empty runs are left out.
    std::vector<TextRun> Runs() const;
    // The text as drawn, without tags.
    std::string PlainText() const;
};

}  // namespace Quenby::Platform
