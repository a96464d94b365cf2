#pragma once
// The design tokens every scene builder reads: a palette of dark surfaces with one accent, text
// colours, a type scale, a spacing scale, corner radii, elevations, and the icons (code points of
// the icon font, as UTF-8). Sizes are interface units of the canvas they are used on (the phone's
// 1080 x 1920, the headset panels' 1600 x 900).

#include "platform/core/Color.h"
#include "platform/ui/Image.h"

namespace Quenby::Theme {

using Platform::Color;

// Surfaces, darkest first; `raised` is what sits on `surface` (cards, fields, secondary buttons).
inline constexpr Color kBackground{0.043f, 0.051f, 0.071f, 1};
inline constexpr Color kSurface{0.078f, 0.09f, 0.122f, 1};
inline constexpr Color kRaised{0.122f, 0.141f, 0.188f, 1};
inline constexpr Color kRaisedHover{0.165f, 0.188f, 0.247f, 1};
inline constexpr Color kOutline{0.2f, 0.224f, 0.286f, 1};
inline constexpr Color kPlaceholder{0.16f, 0.18f, 0.24f, 1};  // a picture not loaded yet
// The one accent (primary actions, selection, progress, focus) and its states.
inline constexpr Color kAccent{0.16f, 0.4f, 0.88f, 1};
inline constexpr Color kAccentHover{0.2f, 0.44f, 0.92f, 1};
inline constexpr Color kAccentPressed{0.11f, 0.3f, 0.7f, 1};
inline constexpr Color kStar{1.0f, 0.76f, 0.2f, 1};
// Text: on surfaces, secondary, disabled, and on the accent.
inline constexpr Color kText{0.95f, 0.96f, 0.98f, 1};
inline constexpr Color kTextSecondary{0.66f, 0.7f, 0.78f, 1};
inline constexpr Color kTextDisabled{0.42f, 0.45f, 0.52f, 1};
inline constexpr Color kOnAccent{1, 1, 1, 1};
// What dims the screen behind a modal panel, and a label's plate over a picture.
inline constexpr Color kScrim{0, 0, 0, 0.62f};
inline constexpr Color kPlate{0.02f, 0.027f, 0.04f, 0.78f};

// The type scale.
namespace Type {
inline constexpr int kDisplay = 96;
inline constexpr int kHeadline = 56;
inline constexpr int kTitle = 44;
inline constexpr int kBody = 36;
inline constexpr int kLabel = 32;
inline constexpr int kCaption = 26;
inline constexpr int kSmall = 22;
}  // namespace Type

// The spacing scale.
namespace Space {
inline constexpr float kXs = 4, kS = 8, kM = 16, kL = 24, kXl = 32, kXxl = 48;
}

// Corner radii.
namespace Radius {
inline constexpr float kSmall = 10, kMedium = 18, kLarge = 28, kPill = 1000;
}

// Elevations: the shadow under a card, a raised panel.
namespace Elevation {
inline constexpr Platform::Shadow kNone{};
inline constexpr Platform::Shadow kCard{14, {0, -6}, {0, 0, 0, 0.45f}};
inline constexpr Platform::Shadow kPanel{36, {0, -14}, {0, 0, 0, 0.6f}};
// The glow around the control pointed at: the focus look.
inline constexpr Platform::Shadow kFocus{12, {0, 0}, {0.62f, 0.76f, 1, 0.9f}};
}  // namespace Elevation

// Transitions between a control's states, in seconds.
inline constexpr float kTransition = 0.15f;

// Icons of the icon font.
namespace Icon {
inline constexpr const char* kPlay = "\uE037";
inline constexpr const char* kPause = "\uE034";
inline constexpr const char* kReplay = "\uE042";
inline constexpr const char* kHome = "\uE88A";
inline constexpr const char* kSubtitles = "\uE048";
inline constexpr const char* kSubtitlesOff = "\uEF72";
inline constexpr const char* kBack = "\uE5C4";
inline constexpr const char* kSearch = "\uE8B6";
inline constexpr const char* kClear = "\uE14C";
inline constexpr const char* kShare = "\uE80D";
inline constexpr const char* kStar = "\uE838";
inline constexpr const char* kStarOutline = "\uE83A";
inline constexpr const char* kClose = "\uE5CD";
inline constexpr const char* kExit = "\uE879";
inline constexpr const char* kViewer = "\uF082";
inline constexpr const char* kDownload = "\uE2C4";
inline constexpr const char* kRecenter = "\uE3B4";
inline constexpr const char* kVolume = "\uE050";
inline constexpr const char* kNext = "\uE5CC";
inline constexpr const char* kPrevious = "\uE5CB";
}  // namespace Icon

}  // namespace Quenby::Theme
