#include "support/SideDataFilm.h"

#include <gtest/gtest.h>

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

namespace Quenby::Testing {

namespace {

struct Contexts {
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    ~Contexts() {
        av_packet_free(&packet);
        avformat_close_input(&in);
        if (out) avio_closep(&out->pb);
        avformat_free_context(out);
    }
};

void AddSideData(AVStream& stream, std::optional<Platform::FilmProjection> projection,
                 std::optional<Platform::FilmStereo> stereo) {
    using Platform::FilmProjection, Platform::FilmStereo;
    if (projection) {
        std::size_t size = 0;
        AVSphericalMapping* mapping = av_spherical_alloc(&size);
        ASSERT_NE(mapping, nullptr);
        mapping->projection =
            *projection == FilmProjection::Cubemap ? AV_SPHERICAL_CUBEMAP : AV_SPHERICAL_EQUIRECTANGULAR;
        if (*projection == FilmProjection::HalfSphere) {
            mapping->projection = AV_SPHERICAL_EQUIRECTANGULAR_TILE;
            mapping->bound_left = mapping->bound_right = UINT32_MAX / 4;
        }
        ASSERT_GE(
            av_stream_add_side_data(&stream, AV_PKT_DATA_SPHERICAL, reinterpret_cast<std::uint8_t*>(mapping), size), 0);
    }
    if (stereo) {
        AVStereo3D* layout = av_stereo3d_alloc();
        ASSERT_NE(layout, nullptr);
        layout->type = *stereo == FilmStereo::TopBottom    ? AV_STEREO3D_TOPBOTTOM
                       : *stereo == FilmStereo::SideBySide ? AV_STEREO3D_SIDEBYSIDE
                                                           : AV_STEREO3D_2D;
        ASSERT_GE(av_stream_add_side_data(&stream, AV_PKT_DATA_STEREO3D, reinterpret_cast<std::uint8_t*>(layout),
                                          sizeof(AVStereo3D)),
                  0);
    }
}

}  // namespace

void WriteSideDataFilm(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::optional<Platform::FilmProjection> projection, std::optional<Platform::FilmStereo> stereo) {
    Contexts c;
    ASSERT_GE(avformat_open_input(&c.in, source.c_str(), nullptr, nullptr), 0) << source;
    ASSERT_GE(avformat_find_stream_info(c.in, nullptr), 0) << source;
    ASSERT_GE(avformat_alloc_output_context2(&c.out, nullptr, nullptr, target.c_str()), 0) << target;
    // The spherical and stereo boxes of MP4 are written only at this compliance.
    c.out->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    bool videoSeen = false;
    for (unsigned i = 0; i < c.in->nb_streams; ++i) {
        AVStream* out = avformat_new_stream(c.out, nullptr);
        ASSERT_NE(out, nullptr);
        ASSERT_GE(avcodec_parameters_copy(out->codecpar, c.in->streams[i]->codecpar), 0);
        out->codecpar->codec_tag = 0;
        out->time_base = c.in->streams[i]->time_base;
        if (out->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !videoSeen) {
            videoSeen = true;
            AddSideData(*out, projection, stereo);
        }
    }
    ASSERT_TRUE(videoSeen) << source << " has no video stream";
    ASSERT_GE(avio_open(&c.out->pb, target.c_str(), AVIO_FLAG_WRITE), 0) << target;
    ASSERT_GE(avformat_write_header(c.out, nullptr), 0) << target;
    while (av_read_frame(c.in, c.packet) >= 0) {
        const int index = c.packet->stream_index;
        av_packet_rescale_ts(c.packet, c.in->streams[index]->time_base, c.out->streams[index]->time_base);
        c.packet->pos = -1;
        ASSERT_GE(av_interleaved_write_frame(c.out, c.packet), 0) << target;
    }
    ASSERT_GE(av_write_trailer(c.out), 0) << target;
}

}  // namespace Quenby::Testing
