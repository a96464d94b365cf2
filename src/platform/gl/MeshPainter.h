#pragma once
// Draws the enabled mesh renderers of active objects with their materials ("_Color" times the
// main texture, the part of it the material's texture scale and offset choose), lit by the enabled lights: a little ambient light plus each directional and point
// light (Lambert), or unlit when the scene has no light. Spheres seen from inside (the film
// screens) are always unlit, so a film shows its own colours. Prepare gathers one frame's meshes
// and lights (and brings their textures up to date); Draw draws them through one eye's view.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/gl/BuiltInMeshes.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/Mat4.h"

namespace Quenby::Platform {

class Engine;
class GlTextureCache;
class Material;
class Texture2D;

class MeshPainter {
public:
    static constexpr int kMaxLights = 8;
    static constexpr float kAmbient = 0.25f;

    explicit MeshPainter(GlTextureCache& textures);

    // `shown`: textures that replace a material's main texture (the films of video players).
    void Prepare(Engine& engine, const std::map<const Material*, std::shared_ptr<Texture2D>>& shown);
    // Draws what eye `eye` sees (Left also for a single view).
    void Draw(const Mat4& viewProjection, StereoEye eye) const;
    // Appends what the last Prepare gathered, as bytes: equal bytes draw the same picture.
    void AppendState(std::vector<std::byte>& out) const;

private:
    struct Item {
        MeshKind mesh;
        StereoEye eye;
        Mat4 model;
        Color color;
        unsigned texture;
        Vec2 uvScale, uvOffset;
        float pictureZoom;
        bool blackOutside;
        bool lit;
    };
    struct LightItem {
        Vec3 position;  // direction the light travels, for directional lights
        bool directional;
        Color color;  // times intensity
        float range;
    };

    GlTextureCache& m_textures;
    BuiltInMeshes m_meshes;
    GlProgram m_program;
    int m_viewProjection, m_model, m_color, m_texture, m_lit, m_lightCount, m_lightPosition, m_lightColor, m_lightRange,
        m_ambient, m_uvTransform, m_pictureZoom, m_blackOutside;
    std::vector<Item> m_items;
    std::vector<LightItem> m_lights;
};

}  // namespace Quenby::Platform
