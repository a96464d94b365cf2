#pragma once
// The OpenGL copies of the engine's textures. A texture is uploaded when first drawn and again
// when its version changes (with its mipmap chain when it has one); a texture with a source
// (a film) is drawn by that source into a framebuffer of the source's size, once per frame.
// Copies of textures nobody holds any more are deleted by Sweep. Needs the context current.

#include <cstdint>
#include <map>
#include <memory>

namespace Quenby::Platform {

class Texture2D;

class GlTextureCache {
public:
    GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    // The OpenGL texture to draw `texture` with in frame `frame`; none: plain white.
    unsigned Get(const std::shared_ptr<Texture2D>& texture, std::uint64_t frame);
    unsigned White() const { return m_white; }
    // Counts every upload and every film frame drawn: a picture that used the cache is out of
    // date once this has moved.
    std::uint64_t Changes() const { return m_changes; }
    void Sweep();

private:
    struct Entry {
        std::weak_ptr<Texture2D> owner;
        unsigned name = 0;
        unsigned framebuffer = 0;  // sources only
        std::uint64_t version = ~std::uint64_t{0};
        std::uint64_t sourceFrame = ~std::uint64_t{0};
        int width = 0, height = 0;
    };

    void Upload(Entry& entry, const Texture2D& texture);
    void DrawSource(Entry& entry, Texture2D& texture, std::uint64_t frame);
    static void Release(Entry& entry);

    unsigned m_white = 0;
    std::map<const Texture2D*, Entry> m_entries;
    std::uint64_t m_changes = 0;
};

}  // namespace Quenby::Platform
