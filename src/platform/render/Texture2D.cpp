#include "platform/render/Texture2D.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/PictureChanges.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Quenby::Platform {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : m_width(width), m_height(height), m_format(format), m_mipChain(mipChain) {
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
        throw std::invalid_argument("texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is outside 0.." + std::to_string(kMaxSize));
    m_levels.emplace_back(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                          static_cast<std::size_t>(BytesPerPixel()));
}

int Texture2D::LevelWidth(int level) const { return std::max(1, m_width >> level); }
int Texture2D::LevelHeight(int level) const { return std::max(1, m_height >> level); }

std::size_t Texture2D::Offset(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(m_width) + " x " + std::to_string(m_height) + " texture");
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(BytesPerPixel());
}

Color32 Texture2D::GetPixel(int x, int y) const {
    const std::uint8_t* p = m_levels[0].data() + Offset(x, y);
    return {p[0], p[1], p[2], m_format == TextureFormat::RGBA32 ? p[3] : std::uint8_t{255}};
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    std::uint8_t* p = m_levels[0].data() + Offset(x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    if (m_format == TextureFormat::RGBA32) p[3] = color.a;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> pixels;
    pixels.reserve(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) pixels.push_back(GetPixel(x, y));
    return pixels;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (pixels.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height))
        throw std::invalid_argument(std::to_string(pixels.size()) + " colours given for a " + std::to_string(m_width) +
                                    " x " + std::to_string(m_height) + " texture");
    std::size_t i = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) SetPixel(x, y, pixels[i++]);
}

void Texture2D::LoadRawData(std::vector<std::uint8_t> bytes, RowOrder order) {
    if (bytes.size() != m_levels[0].size())
        throw std::invalid_argument(std::to_string(bytes.size()) + " bytes given for a " + std::to_string(m_width) +
                                    " x " + std::to_string(m_height) + " texture of " +
                                    std::to_string(m_levels[0].size()) + " bytes");
    if (order == RowOrder::TopDown) {
        std::size_t row = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(BytesPerPixel());
        for (int y = 0; y < m_height / 2; ++y)
            std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(y * row),
                             bytes.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                             bytes.begin() + static_cast<std::ptrdiff_t>((m_height - 1 - y) * row));
    }
    m_levels[0] = std::move(bytes);
}

void Texture2D::Apply(bool updateMipmaps) {
    if (m_mipChain && updateMipmaps) BuildMipChain();
    ++m_version;
    PictureChanges::Note();
}

void Texture2D::BuildMipChain() {
    m_levels.resize(1);
    const int bpp = BytesPerPixel();
    for (int level = 1; LevelWidth(level - 1) > 1 || LevelHeight(level - 1) > 1; ++level) {
        const auto& src = m_levels.back();
        int sw = LevelWidth(level - 1), sh = LevelHeight(level - 1);
        int dw = LevelWidth(level), dh = LevelHeight(level);
        std::vector<std::uint8_t> dst(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) *
                                      static_cast<std::size_t>(bpp));
        // Box filter over the 2 x 2 block (1 x 2 or 2 x 1 where a side is already 1).
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                for (int c = 0; c < bpp; ++c) {
                    int sum = 0, count = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            int sx = std::min(x * 2 + dx, sw - 1), sy = std::min(y * 2 + dy, sh - 1);
                            sum += src[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) +
                                        static_cast<std::size_t>(sx)) *
                                           static_cast<std::size_t>(bpp) +
                                       static_cast<std::size_t>(c)];
                            ++count;
                        }
                    dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) *
                            static_cast<std::size_t>(bpp) +
                        static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + count / 2) / count);
                }
        m_levels.push_back(std::move(dst));
    }
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    if (m_width == 0 || m_height == 0) throw std::runtime_error("an empty texture cannot be encoded as PNG");
    // PNG rows run from the top.
    const int bpp = BytesPerPixel();
    const std::size_t row = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(bpp);
    std::vector<std::uint8_t> topDown(m_levels[0].size());
    for (int y = 0; y < m_height; ++y)
        std::copy_n(m_levels[0].begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(m_height - 1 - y) * row));
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, m_width, m_height, bpp, topDown.data(), static_cast<int>(row)))
        throw std::runtime_error("PNG encoding of a " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                                 " texture failed");
    return png;
}

}  // namespace Quenby::Platform
