#include "platform/media/FilmSideData.h"

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

#include "platform/core/Log.h"

namespace Quenby::Platform {

namespace {

// A tiled equirectangular frame covers the full circle but for its left and right bounds, parts of
// the circle in 0.32 fixed point: about half of it is a 180° film.
std::optional<FilmProjection> ProjectionOf(const AVSphericalMapping& mapping) {
    switch (mapping.projection) {
        case AV_SPHERICAL_EQUIRECTANGULAR:
            return FilmProjection::Sphere;
        case AV_SPHERICAL_CUBEMAP:
            return FilmProjection::Cubemap;
        case AV_SPHERICAL_EQUIRECTANGULAR_TILE: {
            const double cut = static_cast<double>(mapping.bound_left) + static_cast<double>(mapping.bound_right);
            const double covered = 360.0 * (1.0 - cut / static_cast<double>(UINT32_MAX));
            if (covered > 350) return FilmProjection::Sphere;
            if (covered > 170 && covered < 190) return FilmProjection::HalfSphere;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<FilmStereo> StereoOf(const AVStereo3D& stereo) {
    if (stereo.flags & AV_STEREO3D_FLAG_INVERT) return std::nullopt;
    switch (stereo.type) {
        case AV_STEREO3D_2D:
            return FilmStereo::Mono;
        case AV_STEREO3D_TOPBOTTOM:
            return FilmStereo::TopBottom;
        case AV_STEREO3D_SIDEBYSIDE:
            return FilmStereo::SideBySide;
        default:
            return std::nullopt;
    }
}

struct InputCloser {
    AVFormatContext* context = nullptr;
    ~InputCloser() { avformat_close_input(&context); }
};

}  // namespace

FilmSideData FilmSideData::Read(const std::string& path) {
    FilmSideData facts;
    InputCloser input;
    // "file:" keeps a name that looks like another protocol ("http:…") a plain file.
    const int opened = avformat_open_input(&input.context, ("file:" + path).c_str(), nullptr, nullptr);
    if (opened < 0) {
        char why[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, why, sizeof why);
        Log::Warning("cannot read the picture's side data of " + path + ": " + why);
        return facts;
    }
    for (unsigned i = 0; i < input.context->nb_streams; ++i) {
        const AVStream* stream = input.context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        std::size_t size = 0;
        if (const auto* mapping = reinterpret_cast<const AVSphericalMapping*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_SPHERICAL, &size))) {
            facts.spherical = true;
            facts.projection = ProjectionOf(*mapping);
        }
        if (const auto* stereo =
                reinterpret_cast<const AVStereo3D*>(av_stream_get_side_data(stream, AV_PKT_DATA_STEREO3D, &size)))
            facts.stereo = StereoOf(*stereo);
        break;
    }
    return facts;
}

}  // namespace Quenby::Platform
