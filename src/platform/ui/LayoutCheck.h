#pragma once
// Checks the interface as it stands for what a person would see as broken: text drawn outside its
// rectangle (by the renderer's last drawing of it), two interactive targets overlapping, a target off its screen (on a world-space canvas: outside the sight of an
// eye looking at the canvas's middle) and text whose contrast with what lies under it is below
// WCAG AA (4.5:1; 3:1 for large text). Only what is drawn counts: active objects, not faded out
// by their canvas groups, not cut away by a RectMask. Each problem names the objects' paths.

#include <string>
#include <vector>

#include "platform/core/Color.h"

namespace Quenby::Platform {

class Engine;

class LayoutCheck {
public:
    // How far from the line of sight an eye sees through the lens, in degrees.
    static constexpr float kEyeSightDegrees = 30;
    // Text at least this many units tall counts as large.
    static constexpr int kLargeText = 40;
    static constexpr double kContrast = 4.5, kLargeContrast = 3;
    // How far glyphs may reach past their rectangle, as a share of the font size (a glyph's
    // overhang, an accent above a capital).
    static constexpr float kInkSlack = 0.1f;

    static std::vector<std::string> Run();
    // The WCAG contrast ratio of two opaque colours (1 to 21).
    static double Contrast(const Color& a, const Color& b);
};

}  // namespace Quenby::Platform
