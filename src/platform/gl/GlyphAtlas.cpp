#include "platform/gl/GlyphAtlas.h"

#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/core/Log.h"

namespace Quenby::Platform {

struct GlyphAtlas::Font {
    TTF_Font* font = nullptr;
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
};

GlyphAtlas::GlyphAtlas(std::vector<std::string> fontFiles) : m_fontFiles(std::move(fontFiles)) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL2_ttf: ") + TTF_GetError());
    if (m_fontFiles.empty()) throw std::runtime_error("no font to draw text with");
    // Opened once at a middle size to report a missing or broken font at start.
    FontOf(0, 16);
    // The fallbacks are optional: one that does not open is left out.
    for (auto it = m_fontFiles.begin() + 1; it != m_fontFiles.end();) {
        if (TTF_Font* font = TTF_OpenFont(it->c_str(), 16)) {
            TTF_CloseFont(font);
            ++it;
        } else {
            Log::Line("the font " + *it + " cannot be opened (" + TTF_GetError() + "); drawing without it");
            it = m_fontFiles.erase(it);
        }
    }
    glGenTextures(1, &m_texture);
    Clear();
}

GlyphAtlas::~GlyphAtlas() {
    m_fonts.clear();
    glDeleteTextures(1, &m_texture);
}

std::vector<std::string> GlyphAtlas::DefaultFontFiles() {
    const std::string inter = "/usr/share/fonts/opentype/inter/Inter-Medium.otf";
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string icons = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    std::vector<std::string> files;
    if (const char* custom = std::getenv("QUENBY_FONT"); custom && *custom)
        files.push_back(custom);
    else if (std::filesystem::exists(inter))
        files.push_back(inter);
    files.push_back(dejaVu);
    files.push_back(icons);
    return files;
}

int GlyphAtlas::ClampPixels(int pixels) { return std::clamp(pixels, kMinPixels, kMaxPixels); }

GlyphAtlas::Font& GlyphAtlas::FontOf(std::size_t face, int pixels) {
    auto& slot = m_fonts[{face, pixels}];
    if (!slot) {
        auto font = std::make_unique<Font>();
        const std::string& file = m_fontFiles[face];
        font->font = TTF_OpenFont(file.c_str(), pixels);
        if (!font->font)
            throw std::runtime_error("the font " + file + " cannot be opened (" + TTF_GetError() +
                                     "; run scripts/setup, which installs fonts-inter, fonts-dejavu-core and "
                                     "fonts-material-design-icons-iconfont, or set QUENBY_FONT)");
        slot = std::move(font);
    }
    return *slot;
}

void GlyphAtlas::Clear() {
    m_glyphs.clear();
    ++m_generation;
    m_full = false;
    std::vector<std::uint8_t> blank(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    // The opaque white block in the corner, for plain rectangles.
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x)
            std::fill_n(&blank[(static_cast<std::size_t>(y) * kSize + x) * 4], 4, std::uint8_t{255});
    m_shelfX = kWhiteBlock + 1;
    m_shelfY = 0;
    m_shelfHeight = kWhiteBlock;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, blank.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlyphAtlas::BeginFrame() {
    if (m_full) Clear();
}

FontMetrics GlyphAtlas::Metrics(int pixels) {
    TTF_Font* font = FontOf(0, ClampPixels(pixels)).font;
    return {TTF_FontAscent(font), TTF_FontLineSkip(font)};
}

Glyph GlyphAtlas::Get(char32_t codepoint, int pixels) {
    pixels = ClampPixels(pixels);
    auto key = std::make_pair(pixels, codepoint);
    if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return found->second;
    Glyph glyph = Rasterise(codepoint, pixels);
    // A glyph left out for want of room is tried again once the atlas starts afresh.
    if (m_full && !glyph.drawn) return glyph;
    m_glyphs.emplace(key, glyph);
    return glyph;
}

Glyph GlyphAtlas::Rasterise(char32_t codepoint, int pixels) {
    // The first font that has the glyph; one that none has keeps the first font's advance, undrawn.
    // Private-use code points are the icons: the last font first, as text fonts put their own
    // glyphs there.
    const bool privateUse = codepoint >= 0xE000 && codepoint <= 0xF8FF;
    const std::size_t faces = m_fontFiles.size();
    TTF_Font* font = FontOf(0, pixels).font;
    bool provided = false;
    for (std::size_t k = 0; k < faces && !provided; ++k) {
        const std::size_t face = privateUse ? faces - 1 - k : k;
        if (TTF_GlyphIsProvided32(FontOf(face, pixels).font, codepoint)) {
            font = FontOf(face, pixels).font;
            provided = true;
        }
    }
    Glyph glyph;
    glyph.ascent = TTF_FontAscent(font);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return glyph;
    glyph.advance = advance;
    if (codepoint == U' ' || !provided) return glyph;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return glyph;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return glyph;
    const int w = surface->w, h = surface->h;
    if (m_shelfX + w + 1 > kSize) {
        m_shelfX = 0;
        m_shelfY += m_shelfHeight + 1;
        m_shelfHeight = 0;
    }
    if (w + 1 > kSize || m_shelfY + h + 1 > kSize) {
        m_full = true;
        SDL_FreeSurface(surface);
        return glyph;
    }
    std::vector<std::uint8_t> pixelsOut(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* out = &pixelsOut[(static_cast<std::size_t>(y) * w + x) * 4];
            out[0] = out[1] = out[2] = 255;
            out[3] = row[x * 4 + 3];
        }
    }
    SDL_FreeSurface(surface);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, m_shelfX, m_shelfY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixelsOut.data());
    glyph.u0 = static_cast<float>(m_shelfX) / kSize;
    glyph.v0 = static_cast<float>(m_shelfY) / kSize;
    glyph.u1 = static_cast<float>(m_shelfX + w) / kSize;
    glyph.v1 = static_cast<float>(m_shelfY + h) / kSize;
    glyph.width = w;
    glyph.height = h;
    glyph.drawn = true;
    m_shelfX += w + 1;
    m_shelfHeight = std::max(m_shelfHeight, h);
    return glyph;
}

}  // namespace Quenby::Platform
