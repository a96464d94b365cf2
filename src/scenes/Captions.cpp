#include "scenes/Captions.h"

#include <utility>

#include "presentation/Theme.h"

namespace Quenby::Captions {

namespace {

constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
    {"lbl_back", "Back"},
    {"lbl_cancel", "Cancel"},
    {"lbl_cardboard", "Viewer"},
    {"lbl_category_live", "Live"},
    {"lbl_category_livevr", "Live VR"},
    {"lbl_category_shortfilm", "Short films"},
    {"lbl_category_shortfilmvr", "Short films VR"},
    {"lbl_category_zezavaz2019", "Zezavaz 2019"},
    {"lbl_close", "Close"},
    {"lbl_download", "Download"},
    {"lbl_exit", "Exit"},
    {"lbl_home", "Home"},
    {"lbl_next", "Next"},
    {"lbl_ok", "OK"},
    {"lbl_pause", "Pause"},
    {"lbl_play", "Play"},
    {"lbl_prev", "Previous"},
    {"lbl_quit", "Quit"},
    {"lbl_ratings", "Ratings"},
    {"lbl_recenter", "Recenter"},
    {"lbl_search", "Search"},
    {"lbl_share", "Share"},
    {"lbl_smartphone", "Smartphone"},
    {"lbl_star", "\u2605"},
    {"lbl_streaming", "Stream"},
    {"lbl_vote", "Vote"},
};

namespace Icon = Theme::Icon;
constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
    {"lbl_back", Icon::kBack},        {"lbl_cancel", Icon::kClose},      {"lbl_cardboard", Icon::kViewer},
    {"lbl_close", Icon::kClose},      {"lbl_download", Icon::kDownload}, {"lbl_exit", Icon::kExit},
    {"lbl_home", Icon::kHome},        {"lbl_pause", Icon::kPause},       {"lbl_play", Icon::kPlay},
    {"lbl_quit", Icon::kExit},        {"lbl_recenter", Icon::kRecenter}, {"lbl_search", Icon::kSearch},
    {"lbl_share", Icon::kShare},      {"lbl_star", Icon::kStar},         {"lbl_streaming", Icon::kPlay},
    {"lbl_vote", Icon::kStarOutline}, {"lbl_ratings", Icon::kStar},      {"lbl_replay", Icon::kReplay},
    {"lbl_clear", Icon::kClear},      {"lbl_volume", Icon::kVolume},     {"lbl_next", Icon::kNext},
    {"lbl_prev", Icon::kPrevious},
};

}  // namespace

std::string IconOf(std::string_view labelId) {
    for (const auto& [id, icon] : kIcons)
        if (id == labelId) return std::string(icon);
    return {};
}

std::string WithIcon(std::string_view labelId) {
    std::string icon = IconOf(labelId);
    // A no-break space: the icon stays on the line of its text.
    return icon.empty() ? For(labelId) : icon + "\u00A0" + For(labelId);
}

std::string For(std::string_view labelId) {
    for (const auto& [id, caption] : kCaptions)
        if (id == labelId) return std::string(caption);
    return std::string(labelId);
}

}  // namespace Quenby::Captions
