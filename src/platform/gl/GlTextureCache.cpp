#include "platform/gl/GlTextureCache.h"

#include <epoxy/gl.h>

#include "platform/render/Texture2D.h"
#include "platform/render/TextureSource.h"

namespace Quenby::Platform {

GlTextureCache::GlTextureCache() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [key, entry] : m_entries) Release(entry);
    glDeleteTextures(1, &m_white);
}

unsigned GlTextureCache::Get(const std::shared_ptr<Texture2D>& texture, std::uint64_t frame) {
    if (!texture) return m_white;
    auto found = m_entries.find(texture.get());
    // A texture freed and another made at the same address is a new texture.
    if (found != m_entries.end() && found->second.owner.lock() != texture) {
        Release(found->second);
        m_entries.erase(found);
        found = m_entries.end();
    }
    if (found == m_entries.end()) {
        Entry entry;
        entry.owner = texture;
        glGenTextures(1, &entry.name);
        found = m_entries.emplace(texture.get(), entry).first;
    }
    Entry& entry = found->second;
    if (texture->source && texture->source->Width() > 0 && texture->source->Height() > 0)
        DrawSource(entry, *texture, frame);
    else if (entry.version != texture->Version() || entry.framebuffer)
        Upload(entry, *texture);
    return entry.name;
}

void GlTextureCache::Upload(Entry& entry, const Texture2D& texture) {
    ++m_changes;
    if (entry.framebuffer) {
        glDeleteFramebuffers(1, &entry.framebuffer);
        entry.framebuffer = 0;
        entry.sourceFrame = ~std::uint64_t{0};
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = texture.Format() == TextureFormat::RGBA32;
    for (int level = 0; level < texture.MipCount(); ++level)
        glTexImage2D(GL_TEXTURE_2D, level, rgba ? GL_RGBA8 : GL_RGB8, texture.LevelWidth(level),
                     texture.LevelHeight(level), 0, rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                     texture.RawData(level).data());
    const bool mipmapped = texture.MipCount() > 1;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture.MipCount() - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.version = texture.Version();
    entry.width = texture.Width();
    entry.height = texture.Height();
}

void GlTextureCache::DrawSource(Entry& entry, Texture2D& texture, std::uint64_t frame) {
    TextureSource& source = *texture.source;
    const int width = source.Width(), height = source.Height();
    if (!entry.framebuffer || entry.width != width || entry.height != height) {
        glBindTexture(GL_TEXTURE_2D, entry.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!entry.framebuffer) glGenFramebuffers(1, &entry.framebuffer);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.name, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        entry.width = width;
        entry.height = height;
        entry.sourceFrame = ~std::uint64_t{0};
    }
    entry.version = ~std::uint64_t{0};
    if (entry.sourceFrame == frame) return;
    entry.sourceFrame = frame;
    ++m_changes;
    // The source may change any state; the renderer's framebuffer, viewport and program come back.
    GLint previous = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    source.RenderInto(entry.framebuffer, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlTextureCache::Sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.owner.expired()) {
            Release(it->second);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void GlTextureCache::Release(Entry& entry) {
    if (entry.framebuffer) glDeleteFramebuffers(1, &entry.framebuffer);
    glDeleteTextures(1, &entry.name);
}

}  // namespace Quenby::Platform
