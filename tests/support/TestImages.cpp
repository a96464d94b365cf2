#include "support/TestImages.h"

#include <cstdint>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Quenby::Testing {

namespace {

std::vector<std::uint8_t> Pixels(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            const bool left = x < width / 2;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
        }
    return rgb;
}

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string MakePng(int width, int height) {
    std::string out;
    stbi_write_png_to_func(Append, &out, width, height, 3, Pixels(width, height).data(), width * 3);
    return out;
}

std::string MakeJpeg(int width, int height) {
    std::string out;
    stbi_write_jpg_to_func(Append, &out, width, height, 3, Pixels(width, height).data(), 95);
    return out;
}

}  // namespace Quenby::Testing
