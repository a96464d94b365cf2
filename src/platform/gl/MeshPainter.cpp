#include "platform/gl/MeshPainter.h"

#include <epoxy/gl.h>

#include <array>

#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/gl/GlStateBytes.h"
#include "platform/gl/GlTextureCache.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"

namespace Quenby::Platform {

namespace {

// The product of the object's local transforms up its chain of parents: a scale under a turned
// parent stretches along the parent's axes, as it does in the scene.
Mat4 ModelOf(const Transform& transform) {
    const Mat4 local = Mat4::TRS(transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale());
    const Transform* parent = transform.Parent();
    return parent ? ModelOf(*parent) * local : local;
}

const char* kVertex = R"(#version 330 core
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec4 uUvTransform;  // scale, then offset
uniform float uPictureZoom;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec2 vPicture;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uModel) * aNormal;
    vPicture = 0.5 + (aUv - 0.5) * uPictureZoom;
    vUv = vPicture * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";

const char* kFragment = R"(#version 330 core
const int kMaxLights = 8;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform bool uLit;
uniform float uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[kMaxLights];
uniform vec3 uLightColor[kMaxLights];
uniform float uLightRange[kMaxLights];
uniform bool uBlackOutside;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec2 vPicture;
out vec4 fragColor;
void main() {
    if (uBlackOutside && (any(lessThan(vPicture, vec2(0.0))) || any(greaterThan(vPicture, vec2(1.0))))) {
        fragColor = vec4(0.0, 0.0, 0.0, uColor.a);
        return;
    }
    vec4 surface = texture(uTexture, vUv) * uColor;
    vec3 light = vec3(1.0);
    if (uLit) {
        vec3 n = normalize(vNormal);
        light = vec3(uAmbient);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 toLight;
            float falloff = 1.0;
            if (uLightPosition[i].w == 0.0) {
                toLight = -normalize(uLightPosition[i].xyz);
            } else {
                vec3 d = uLightPosition[i].xyz - vWorld;
                float distance = length(d);
                toLight = d / max(distance, 1e-4);
                float reach = clamp(1.0 - distance / uLightRange[i], 0.0, 1.0);
                falloff = reach * reach;
            }
            // Both sides of thin surfaces (quads) catch the light.
            light += uLightColor[i] * abs(dot(n, toLight)) * falloff;
        }
    }
    fragColor = vec4(surface.rgb * light, surface.a);
}
)";

}  // namespace

MeshPainter::MeshPainter(GlTextureCache& textures) : m_textures(textures), m_program("mesh", kVertex, kFragment) {
    m_viewProjection = m_program.Uniform("uViewProjection");
    m_model = m_program.Uniform("uModel");
    m_color = m_program.Uniform("uColor");
    m_texture = m_program.Uniform("uTexture");
    m_lit = m_program.Uniform("uLit");
    m_ambient = m_program.Uniform("uAmbient");
    m_lightCount = m_program.Uniform("uLightCount");
    m_lightPosition = m_program.Uniform("uLightPosition");
    m_lightColor = m_program.Uniform("uLightColor");
    m_lightRange = m_program.Uniform("uLightRange");
    m_uvTransform = m_program.Uniform("uUvTransform");
    m_pictureZoom = m_program.Uniform("uPictureZoom");
    m_blackOutside = m_program.Uniform("uBlackOutside");
}

void MeshPainter::Prepare(Engine& engine, const std::map<const Material*, std::shared_ptr<Texture2D>>& shown) {
    m_items.clear();
    m_lights.clear();
    std::vector<std::pair<MeshRenderer*, Transform*>> renderers;
    engine.VisitActiveObjects([&](SceneObject& object) {
        for (const auto& component : object.Components()) {
            if (!component->Enabled()) continue;
            if (auto* renderer = ComponentCast<MeshRenderer>(component.get()); renderer && renderer->material)
                renderers.emplace_back(renderer, &object.GetTransform());
            else if (auto* light = ComponentCast<Light>(component.get());
                     light && static_cast<int>(m_lights.size()) < kMaxLights) {
                const Transform& t = object.GetTransform();
                const bool directional = light->type == LightType::Directional;
                Color c{light->color->r * light->intensity, light->color->g * light->intensity,
                        light->color->b * light->intensity, 1};
                m_lights.push_back({directional ? t.Forward() : t.Position(), directional, c, light->range});
            }
        }
    });
    const std::uint64_t frame = engine.FrameCount();
    for (auto [renderer, transform] : renderers) {
        const Material& material = *renderer->material;
        auto film = shown.find(&material);
        const auto& texture = film != shown.end() ? film->second : material.mainTexture.Get();
        m_items.push_back({renderer->mesh, renderer->eye, ModelOf(*transform), material.GetColor(Material::kMainColor),
                           m_textures.Get(texture, frame), material.mainTextureScale, material.mainTextureOffset,
                           material.pictureZoom, material.blackOutsidePicture,
                           !IsFilmSphere(renderer->mesh) && !m_lights.empty()});
    }
}

void MeshPainter::AppendState(std::vector<std::byte>& out) const {
    for (const Item& item : m_items) {
        AppendBytes(out, std::array{static_cast<int>(item.mesh), static_cast<int>(item.eye), item.lit ? 1 : 0});
        AppendBytes(out, std::array{item.model});
        AppendBytes(out, std::array{item.color});
        AppendBytes(out, std::array{item.texture});
        AppendBytes(out, std::array{item.uvScale, item.uvOffset});
    }
    for (const LightItem& light : m_lights) {
        AppendBytes(out, std::array{light.position});
        AppendBytes(out, std::array{light.directional ? 1 : 0});
        AppendBytes(out, std::array{light.color});
        AppendBytes(out, std::array{light.range});
    }
}

void MeshPainter::Draw(const Mat4& viewProjection, StereoEye eye) const {
    if (m_items.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program.Use();
    glUniformMatrix4fv(m_viewProjection, 1, GL_FALSE, viewProjection.Data());
    glUniform1i(m_texture, 0);
    glUniform1f(m_ambient, kAmbient);
    glUniform1i(m_lightCount, static_cast<int>(m_lights.size()));
    for (std::size_t i = 0; i < m_lights.size(); ++i) {
        const LightItem& l = m_lights[i];
        const auto at = static_cast<GLint>(i);
        glUniform4f(m_lightPosition + at, l.position.x, l.position.y, l.position.z, l.directional ? 0.0f : 1.0f);
        glUniform3f(m_lightColor + at, l.color.r, l.color.g, l.color.b);
        glUniform1f(m_lightRange + at, l.range > 0 ? l.range : 1e-4f);
    }
    glActiveTexture(GL_TEXTURE0);
    for (const Item& item : m_items) {
        if (item.eye != StereoEye::Both && item.eye != eye) continue;
        glUniformMatrix4fv(m_model, 1, GL_FALSE, item.model.Data());
        glUniform4f(m_color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform1i(m_lit, item.lit ? 1 : 0);
        glUniform4f(m_uvTransform, item.uvScale.x, item.uvScale.y, item.uvOffset.x, item.uvOffset.y);
        glUniform1f(m_pictureZoom, item.pictureZoom);
        glUniform1i(m_blackOutside, item.blackOutside ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, item.texture);
        m_meshes.Draw(item.mesh);
    }
    glBindVertexArray(0);
}

}  // namespace Quenby::Platform
