/*
 * Turns one film moment and a grid of view counts into a PNG. Frame has ffmpeg seek, unwrap the
 * picture with the filters ToEquirectangular picks, scale it and send raw RGB bytes back through a
 * pipe. Png takes those bytes, or a plain dark ground, asks Smoothed for the count at each pixel
 * and HeatColour for its tint, mixes the two and encodes the result in memory. Frame and Png share
 * no state; they agree only on the exact byte count of a picture.
 */
#include "core/HeatmapPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "core/ServerLog.h"
#include "core/ToolRun.h"

namespace QuenbyServer {

namespace {

// Three bytes a pixel with no row padding: 720 x 360 x 3 = 777600.
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(HeatmapPicture::kWidth) * HeatmapPicture::kHeight * 3;

// v360's name and stereo layout of a view type's frame, turned into a mono 360° equirectangular one.
std::string ToEquirectangular(ViewType view, double fov) {
    // "%g" drops trailing zeros, so 180.0 becomes "180" and 190.5 stays "190.5"; only the fisheye
    // case uses it.
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%g", fov);
    // Each non-empty answer ends with a comma, because Frame puts its own scale filter straight
    // after it.
    switch (view) {
        case ViewType::Mono360:
            return "";
        case ViewType::Stereo360:
            return "v360=e:e:in_stereo=tb:out_stereo=2d,";
        case ViewType::Stereo360SideBySide:
            return "v360=e:e:in_stereo=sbs:out_stereo=2d,";
        case ViewType::Mono180:
            return "v360=hequirect:e,";
        case ViewType::Stereo180SideBySide:
            return "v360=hequirect:e:in_stereo=sbs:out_stereo=2d,";
        case ViewType::Stereo180TopBottom:
            return "v360=hequirect:e:in_stereo=tb:out_stereo=2d,";
        case ViewType::Fisheye180SideBySide:
            return std::string("v360=fisheye:e:in_stereo=sbs:out_stereo=2d:ih_fov=") + degrees + ":iv_fov=" + degrees +
                   ",";
        case ViewType::Cubemap:
            return "v360=eac:e,";
        case ViewType::FlatTopBottom:
            // Flat films are not projected: the crop keeps the first eye, the top half here and
            // the left half below, and the scale step then stretches it to the picture's size.
            return "crop=iw:ih/2:0:0,";
        case ViewType::FlatSideBySide:
            return "crop=iw/2:ih:0:0,";
        default:
            return "";
    }
}

// The heat colour of a share 0..1 of the largest count, and its opacity 0..1.
std::array<double, 4> HeatColour(double share) {
    // Blue, cyan, yellow, red: a ramp that stays readable over a bright or a dark frame.
    constexpr std::array<std::array<double, 3>, 4> kStops{{{40, 80, 255}, {0, 220, 255}, {255, 230, 0}, {255, 30, 0}}};
    const double at = std::clamp(share, 0.0, 1.0) * (kStops.size() - 1);
    // Capping the lower stop at 2 keeps low + 1 inside the table. A share of 1 gives at = 3, low =
    // 2 and t = 1, which is pure red; a share of 0.5 gives at = 1.5, halfway between cyan and
    // yellow.
    const std::size_t low = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
    const double t = at - static_cast<double>(low);
    std::array<double, 4> colour{};
    for (int c = 0; c < 3; ++c) colour[c] = kStops[low][c] + (kStops[low + 1][c] - kStops[low][c]) * t;
    // The square root lifts small shares: 0.01 already gets an opacity of 0.12. The cap of 0.8 is
    // reached at a share of about 0.44, so the film shows through even the hottest cell.
    colour[3] = std::min(0.8, 1.2 * std::sqrt(share));
    return colour;
}

// The count at pixel (x, y), blended between the centres of the four nearest cells (around the
// sphere's seam on the left and right), so the picture shows a smooth field rather than squares.
double Smoothed(const HeatGrid& heat, int x, int y) {
    const double column = (x + 0.5) * HeatGrid::kColumns / HeatmapPicture::kWidth - 0.5;
    // The half offsets compare pixel centres with cell centres. Rows are clamped rather than
    // wrapped, since the top and bottom edges are poles and do not meet.
    const double row = std::clamp((y + 0.5) * HeatGrid::kRows / HeatmapPicture::kHeight - 0.5, 0.0,
                                  static_cast<double>(HeatGrid::kRows - 1));
    // The column can be below 0 at the left edge, so it needs floor: a cast would turn -0.4 into 0
    // instead of -1. The top row stops at kRows - 2 so that top + 1 exists; on the last row down
    // is then 1 and only the lower row counts.
    const int left = static_cast<int>(std::floor(column)), top = std::min(static_cast<int>(row), HeatGrid::kRows - 2);
    const double across = column - left, down = row - top;
    auto count = [&heat](int r, int c) {
        // Adding kColumns first keeps the remainder from going negative: column -1 becomes the
        // last column, and kColumns becomes 0.
        const int wrapped = (c + HeatGrid::kColumns) % HeatGrid::kColumns;
        return static_cast<double>(heat.counts[r * HeatGrid::kColumns + wrapped]);
    };
    const double upper = count(top, left) * (1 - across) + count(top, left + 1) * across;
    const double lower = count(top + 1, left) * (1 - across) + count(top + 1, left + 1) * across;
    return upper * (1 - down) + lower * down;
}

// The callback stb hands the encoded bytes to; context is the string Png passed in.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::optional<std::string> HeatmapPicture::Frame(const std::filesystem::path& film, ViewType view, double fov,
                                                 double atSecond) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", std::max(0.0, atSecond));
    const std::string filters =
        ToEquirectangular(view, fov) + "scale=" + std::to_string(kWidth) + ":" + std::to_string(kHeight) + ",setsar=1";
    // "file:" keeps a name that looks like a protocol or an option a plain file.
    const ToolRun::Result made = ToolRun::Run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-ss", at,
                                               "-i", "file:" + std::filesystem::absolute(film).string(), "-vf", filters,
                                               "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    // The size is checked as well as the exit code, because ffmpeg can end with success and no
    // picture, for instance after a seek beyond the film's end.
    if (made.exitCode != 0 || made.output.size() != kFrameBytes) {
        ServerLog::Write("heatmap: ffmpeg made no frame of " + film.string() + " at " + at + " s" +
                         (made.errors.empty() ? std::string() : ": " + made.errors));
        return std::nullopt;
    }
    return made.output;
}

std::string HeatmapPicture::Png(const std::optional<std::string>& frame, const HeatGrid& heat) {
    // A frame of the wrong size is treated like none, since the loop below writes at fixed offsets
    // up to kFrameBytes.
    std::string pixels = frame && frame->size() == kFrameBytes ? *frame : std::string(kFrameBytes, '\x18');
    // At least 1, so an empty grid divides to shares of 0, which have opacity 0 and leave the
    // ground as it is.
    const double most = static_cast<double>(std::max<std::int64_t>(1, heat.Max()));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double share = Smoothed(heat, x, y) / most;
            const std::array<double, 4> colour = HeatColour(share);
            auto* pixel = reinterpret_cast<unsigned char*>(&pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3]);
            for (int c = 0; c < 3; ++c) {
                // The weights add up to 1, so the result stays within a byte. A ground of 24 under
                // a red of 255 at opacity 0.8 gives 4.8 + 204 = 208.8, stored as 208.
                pixel[c] = static_cast<unsigned char>(pixel[c] * (1 - colour[3]) + colour[c] * colour[3]);
            }
        }
    }
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, kWidth, kHeight, 3, pixels.data(), kWidth * 3);
    return png;
}

}  // namespace QuenbyServer
