#pragma once
// Decodes JPEG and PNG files into textures. Pure and thread-safe: the web service calls it on its
// own thread, so decoding never runs on the main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Quenby::Platform {

class Texture2D;

struct DecodedImage {
    std::shared_ptr<Texture2D> texture;  // RGBA32, no mipmaps; nullptr on failure
    std::string error;                   // why decoding failed; empty on success
};

class ImageDecoder {
public:
    // Larger pictures are refused before they are decoded: 64 megapixels take 256 MiB as RGBA.
    static constexpr std::int64_t kMaxPixels = 8192LL * 8192;

    static DecodedImage Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace Quenby::Platform
