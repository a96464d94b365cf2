#include "platform/render/ImageDecoder.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "platform/render/Texture2D.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace Quenby::Platform {

namespace {

// Whether every Huffman table of a JPEG stream holds at most 256 codes, as the format allows. The
// decoder writes the codes of a table into fixed arrays of that size without checking, so a
// table with more would write past them. Every "FF C4" (a table segment's marker) is checked,
// wherever it stands, so that no way of reaching a segment passes it by; bytes past the end read
// as 0, as the decoder reads them, and the segment's length is taken as written.
// Whether the decoder takes the bytes for a JPEG stream: its start marker, after any number of
// 0xFF fill bytes.
bool StartsAsJpeg(std::span<const std::uint8_t> b) {
    std::size_t at = 0;
    while (at < b.size() && b[at] == 0xFF) ++at;
    return at > 0 && at < b.size() && b[at] == 0xD8;
}

bool HuffmanTablesFit(std::span<const std::uint8_t> b) {
    auto byte = [&](std::size_t at) -> std::size_t { return at < b.size() ? b[at] : 0; };
    for (std::size_t at = 0; at + 1 < b.size(); ++at) {
        if (b[at] != 0xFF || b[at + 1] != 0xC4) continue;
        const std::size_t end = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
        for (std::size_t table = at + 4; table < end && table < b.size();) {
            std::size_t codes = 0;
            for (std::size_t i = 1; i <= 16; ++i) codes += byte(table + i);
            if (codes > 256) return false;
            table += 17 + codes;
        }
    }
    return true;
}

// Whether every scan of a JPEG stream decodes with Huffman tables defined before it. The decoder
// reads an undefined table's uninitialised limits and runs past their end. The walk follows the
// segments as the decoder does: bytes between segments are skipped up to the next 0xFF, fill
// bytes before a marker are skipped, and a scan's coded data runs to the next marker.
bool JpegScansUseDefinedTables(std::span<const std::uint8_t> b) {
    bool defined[2][4] = {};
    bool progressive = false;
    auto length = [&](std::size_t at) { return at + 1 < b.size() ? std::size_t{b[at]} << 8 | b[at + 1] : 0; };
    std::size_t at = 0;
    while (at < b.size()) {
        if (b[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < b.size() && b[at] == 0xFF) ++at;
        if (at >= b.size()) break;
        const std::uint8_t marker = b[at++];
        if (marker == 0xD9) break;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        const std::size_t segment = at, end = at + length(at);
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC4)
            for (std::size_t table = segment + 2; table < end && table < b.size();) {
                const int kind = b[table] >> 4, slot = b[table] & 15;
                if (kind > 1 || slot > 3) break;  // the decoder refuses the image
                defined[kind][slot] = true;
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16 && table + i < b.size(); ++i) codes += b[table + i];
                table += 17 + codes;
            }
        if (marker != 0xDA) {
            at = end;
            continue;
        }
        const std::size_t components = segment + 2 < b.size() ? b[segment + 2] : 0;
        const std::size_t spectral = segment + 3 + 2 * components;
        if (spectral + 2 >= b.size()) break;
        const bool dcFirst = b[spectral] == 0 && (b[spectral + 2] >> 4) == 0;
        const bool usesDc = !progressive || dcFirst, usesAc = !progressive || b[spectral] != 0;
        for (std::size_t i = 0; i < components; ++i) {
            const int dc = b[segment + 4 + 2 * i] >> 4, ac = b[segment + 4 + 2 * i] & 15;
            if (dc > 3 || ac > 3) break;  // the decoder refuses the image
            if ((usesDc && !defined[0][dc]) || (usesAc && !defined[1][ac])) return false;
        }
        // The coded data: 0xFF 0x00 is a data byte and 0xFF 0xD0..0xD7 a restart, not the next marker.
        for (at = end; at + 1 < b.size(); ++at)
            if (b[at] == 0xFF && b[at + 1] != 0x00 && b[at + 1] != 0xFF && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7))
                break;
    }
    return true;
}

// Whether every chunk of a PNG stream up to its end chunk lies within the bytes. The decoder sizes
// its buffer for the image data by the length a chunk declares before reading it, so a few bytes
// declaring gigabytes would have it allocate them.
bool PngChunksFit(std::span<const std::uint8_t> b) {
    constexpr std::size_t kSignature = 8, kHeader = 8, kChecksum = 4;
    auto u32 = [&](std::size_t at) {
        return std::size_t{b[at]} << 24 | std::size_t{b[at + 1]} << 16 | std::size_t{b[at + 2]} << 8 | b[at + 3];
    };
    for (std::size_t at = kSignature; at + kHeader <= b.size();) {
        const std::size_t length = u32(at);
        if (length > b.size() - at - kHeader) return false;
        if (std::equal(b.begin() + at + 4, b.begin() + at + 8, "IEND")) return true;
        at += kHeader + length + kChecksum;
    }
    return true;
}

bool StartsAsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

// The size a PNG's header declares, or none when there is no header. The decoder itself refuses
// large PNGs only as "unknown image type", so the size is read here to say what is wrong.
std::optional<std::pair<std::int64_t, std::int64_t>> PngSize(std::span<const std::uint8_t> b) {
    if (!StartsAsPng(b) || b.size() < 24 || !std::equal(b.begin() + 12, b.begin() + 16, "IHDR")) return std::nullopt;
    auto u32 = [&](std::size_t at) {
        return std::int64_t{b[at]} << 24 | std::int64_t{b[at + 1]} << 16 | std::int64_t{b[at + 2]} << 8 | b[at + 3];
    };
    return std::pair{u32(16), u32(20)};
}

std::optional<std::string> SizeRefusal(std::int64_t width, std::int64_t height) {
    if (width <= Texture2D::kMaxSize && height <= Texture2D::kMaxSize && width * height <= ImageDecoder::kMaxPixels)
        return std::nullopt;
    return "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large (at most " +
           std::to_string(ImageDecoder::kMaxPixels) + " pixels, " + std::to_string(Texture2D::kMaxSize) + " on a side)";
}

}  // namespace

DecodedImage ImageDecoder::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {nullptr, "no image data"};
    if (bytes.size() > INT_MAX) return {nullptr, "image data too large"};
    int width = 0;
    int height = 0;
    int channels = 0;
    const int length = static_cast<int>(bytes.size());
    if (StartsAsJpeg(bytes) && !HuffmanTablesFit(bytes))
        return {nullptr, "not a JPEG or PNG image (a Huffman table holds more than 256 codes)"};
    if (StartsAsJpeg(bytes) && !JpegScansUseDefinedTables(bytes))
        return {nullptr, "not a JPEG or PNG image (a scan uses a Huffman table that is not defined)"};
    if (StartsAsPng(bytes) && !PngChunksFit(bytes))
        return {nullptr, "not a JPEG or PNG image (a PNG chunk runs past the end of the data)"};
    if (const auto declared = PngSize(bytes))
        if (auto refusal = SizeRefusal(declared->first, declared->second)) return {nullptr, std::move(*refusal)};
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return {nullptr, std::string("not a JPEG or PNG image (") + stbi_failure_reason() + ")"};
    if (auto refusal = SizeRefusal(width, height)) return {nullptr, std::move(*refusal)};
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) return {nullptr, std::string("image could not be decoded (") + stbi_failure_reason() + ")"};
    std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    texture->LoadRawData(std::move(rgba), RowOrder::TopDown);
    texture->Apply(false);
    return {std::move(texture), ""};
}

}  // namespace Quenby::Platform
