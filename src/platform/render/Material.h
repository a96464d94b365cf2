#pragma once
// The surface of a drawn mesh: colours by property name ("_Color" is the main tint, white on a
// new material) and a main texture (none: the plain colour).

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class Texture2D;

class Material {
public:
    static constexpr std::string_view kMainColor = "_Color";

    Material();

    // The colour of property `name`; a property never set reads as transparent black.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color color);
    bool HasColor(std::string_view name) const;
    const std::map<std::string, Color, std::less<>>& Colors() const { return m_colors; }

    Watched<std::shared_ptr<Texture2D>> mainTexture;
    // The part of the main texture shown: texture coordinates are scaled, then offset (a stereo
    // screen shows one eye's half of the frame).
    Watched<Vec2> mainTextureScale = Vec2{1, 1};
    Watched<Vec2> mainTextureOffset = Vec2{0, 0};
    // Before that, the mesh's coordinates are scaled about the picture's middle by this (a fisheye
    // mesh is made for 180°: a wider film's picture is zoomed out on it).
    Watched<float> pictureZoom = 1;
    // Where those zoomed coordinates leave the unit square the surface is black: the part of the
    // sphere that a 180° or fisheye film does not cover.
    Watched<bool> blackOutsidePicture = false;

private:
    std::map<std::string, Color, std::less<>> m_colors;
};

}  // namespace Quenby::Platform
