#include "platform/media/FilmSideData.h"

#include <chrono>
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

// The side data of the first video stream of an opened input.
FilmSideData SideDataOf(const AVFormatContext& input) {
    FilmSideData facts;
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* stream = input.streams[i];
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

std::string WhyNotRead(int error) {
    char why[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, why, sizeof why);
    return why;
}

// Stops a network read once it has taken its time or its bytes (those read through `io`, while
// it is open).
struct ReadLimit {
    std::chrono::steady_clock::time_point deadline;
    std::int64_t bytes;
    const AVIOContext* io = nullptr;
    bool hit = false;

    static int Reached(void* self) {
        auto* limit = static_cast<ReadLimit*>(self);
        limit->hit = limit->hit || std::chrono::steady_clock::now() > limit->deadline ||
                     (limit->io && limit->io->bytes_read > limit->bytes);
        return limit->hit ? 1 : 0;
    }
};

// The network input the header is read from, ours to close (libavformat frees its buffer while
// closing the connection, which asks the limit again: the limit no longer looks at it by then).
struct NetworkInput {
    ReadLimit& limit;
    AVIOContext* io = nullptr;
    ~NetworkInput() {
        limit.io = nullptr;
        avio_closep(&io);
    }
};

}  // namespace

FilmSideData FilmSideData::Read(const std::string& path) {
    InputCloser input;
    // "file:" keeps a name that looks like another protocol ("http:…") a plain file.
    const int opened = avformat_open_input(&input.context, ("file:" + path).c_str(), nullptr, nullptr);
    if (opened < 0) {
        Log::Warning("cannot read the picture's side data of " + path + ": " + WhyNotRead(opened));
        return {};
    }
    return SideDataOf(*input.context);
}

FilmSideData FilmSideData::ReadAddress(const std::string& address, const std::string& caFile,
                                       FilmNetworkBounds bounds) {
    if (!address.starts_with("https://")) {
        Log::Warning("not reading the picture's side data of " + address + ": only https:// addresses are read");
        return {};
    }
    auto fail = [&](const ReadLimit& limit, int error) {
        Log::Warning("cannot read the picture's side data of " + address + ": " +
                     (limit.hit ? "its header was not read within " + std::to_string(bounds.time.count()) + " ms and " +
                                      std::to_string(bounds.bytes) + " bytes"
                                : WhyNotRead(error)));
        return FilmSideData();
    };
    ReadLimit limit{std::chrono::steady_clock::now() + bounds.time, bounds.bytes};
    const AVIOInterruptCB interrupt{&ReadLimit::Reached, &limit};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "https,tls,tcp", 0);
    av_dict_set(&options, "tls_verify", "1", 0);
    if (!caFile.empty()) av_dict_set(&options, "ca_file", caFile.c_str(), 0);
    av_dict_set(&options, "rw_timeout",
                std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(bounds.time).count()).c_str(), 0);
    NetworkInput network{limit};
    const int connected = avio_open2(&network.io, address.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (connected < 0) return fail(limit, connected);
    limit.io = network.io;
    InputCloser input;
    input.context = avformat_alloc_context();
    if (!input.context) return {};
    input.context->pb = network.io;
    input.context->flags |= AVFMT_FLAG_CUSTOM_IO;
    input.context->interrupt_callback = interrupt;
    const int opened = avformat_open_input(&input.context, address.c_str(), nullptr, nullptr);
    if (opened < 0) return fail(limit, opened);
    return SideDataOf(*input.context);
}

}  // namespace Quenby::Platform
