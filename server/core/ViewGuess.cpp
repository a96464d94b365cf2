#include "core/ViewGuess.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace QuenbyServer {

namespace {

enum class NameHint { Sphere, HalfSphere, Fisheye, Cubemap, FlatStereo, TopBottom, SideBySide };

struct NameToken {
    std::string_view token;  // lower case
    NameHint hint;
};

constexpr std::array<NameToken, 20> kNameTokens{{
    {"360", NameHint::Sphere},       {"vr360", NameHint::Sphere},     {"360vr", NameHint::Sphere},
    {"360x180", NameHint::Sphere},   {"mono360", NameHint::Sphere},   {"180", NameHint::HalfSphere},
    {"vr180", NameHint::HalfSphere}, {"180vr", NameHint::HalfSphere}, {"mono180", NameHint::HalfSphere},
    {"fisheye", NameHint::Fisheye},  {"eac", NameHint::Cubemap},      {"3d", NameHint::FlatStereo},
    {"tb", NameHint::TopBottom},     {"ou", NameHint::TopBottom},     {"3dv", NameHint::TopBottom},
    {"hou", NameHint::TopBottom},    {"lr", NameHint::SideBySide},    {"sbs", NameHint::SideBySide},
    {"3dh", NameHint::SideBySide},   {"hsbs", NameHint::SideBySide},
}};

std::string Stem(std::string_view fileName) { return std::filesystem::path(fileName).stem().string(); }

// The parts of a name between spaces and ASCII punctuation (an apostrophe belongs to its word;
// bytes of other scripts are letters).
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isspace(byte) && !(std::ispunct(byte) && c != '\'')) {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(std::move(token));
            token.clear();
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

std::optional<NameHint> HintOf(const std::string& token) {
    std::string lower = token;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NameToken& known : kNameTokens) {
        if (known.token == lower) return known.hint;
    }
    return std::nullopt;
}

}  // namespace

ViewType ViewGuess::Guess(std::string_view fileName, const FilmFacts& facts) {
    std::optional<Projection> namedProjection;
    std::optional<StereoLayout> namedLayout;
    bool flatStereo = false;
    for (const std::string& token : Tokens(Stem(fileName))) {
        const auto hint = HintOf(token);
        if (!hint) continue;
        switch (*hint) {
            case NameHint::Sphere:
                if (!namedProjection) namedProjection = Projection::Sphere;
                break;
            case NameHint::HalfSphere:
                namedProjection = Projection::HalfSphere;
                break;
            case NameHint::Fisheye:
                namedProjection = Projection::Fisheye;
                break;
            case NameHint::Cubemap:
                namedProjection = Projection::Cubemap;
                break;
            case NameHint::FlatStereo:
                flatStereo = true;
                break;
            case NameHint::TopBottom:
                namedLayout = StereoLayout::TopBottom;
                break;
            case NameHint::SideBySide:
                namedLayout = StereoLayout::SideBySide;
                break;
        }
    }
    // In 64 bits: a height past half the int range must not overflow the doubling.
    const bool twoToOne = facts.height > 0 && std::int64_t{facts.width} == 2 * std::int64_t{facts.height};
    std::optional<Projection> projection = facts.projection ? facts.projection : namedProjection;
    if (!projection && (facts.spherical || (twoToOne && !flatStereo))) projection = Projection::Sphere;
    const std::optional<StereoLayout> layout = facts.stereo ? facts.stereo : namedLayout;

    switch (projection.value_or(Projection::Sphere)) {
        case Projection::Fisheye:
            return ViewType::Fisheye180SideBySide;
        case Projection::Cubemap:
            return ViewType::Cubemap;
        case Projection::HalfSphere:
            // A 180° film that says nothing of its eyes is stereo when its frame holds two squares.
            if (layout.value_or(twoToOne ? StereoLayout::SideBySide : StereoLayout::None) == StereoLayout::SideBySide)
                return ViewType::Stereo180SideBySide;
            return layout == StereoLayout::TopBottom ? ViewType::Stereo180TopBottom : ViewType::Mono180;
        case Projection::Sphere:
            break;
    }
    const bool flat = !projection && flatStereo;
    switch (layout.value_or(StereoLayout::None)) {
        case StereoLayout::TopBottom:
            return flat ? ViewType::FlatTopBottom : ViewType::Stereo360;
        case StereoLayout::SideBySide:
            return flat ? ViewType::FlatSideBySide : ViewType::Stereo360SideBySide;
        case StereoLayout::None:
            break;
    }
    return projection ? ViewType::Mono360 : ViewType::Flat;
}

std::string ViewGuess::TitleOf(std::string_view fileName) {
    const std::string stem = Stem(fileName);
    std::string title;
    for (const std::string& token : Tokens(stem)) {
        if (HintOf(token)) continue;
        if (!title.empty()) title += ' ';
        title += token;
    }
    return title.empty() ? stem : title;
}

}  // namespace QuenbyServer
