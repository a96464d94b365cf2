/*
 * Pulls a four-channel sound track out of a film on demand: libavformat reads packets, libavcodec
 * turns them into frames, and libswresample turns those into interleaved floats at the caller's
 * rate. Open builds this chain or tears it all down. Read copies from a buffer of converted frames
 * and decodes more only when that buffer is empty. Seek empties every stage and leaves a target
 * frame, up to which the next converted sound is thrown away. Read and Seek do nothing until an
 * Open has succeeded. Cancel only raises an atomic flag, which blocking reads and the decode loop
 * look at.
 */
#include "platform/media/LibavAmbisonicTrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/core/Log.h"

namespace Quenby::Platform {
namespace {

constexpr int kChannels = AmbisonicTrack::kChannels;

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Gives -1 for anything but a hex digit, by which Source tells a real escape from a plain "%".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What libavformat opens for an address: a file by its path (escapes decoded, through the file
// protocol so that a ":" in the name is not read as one), anything else as it is.
std::string Source(const std::string& url) {
    if (!url.starts_with("file://")) return url;
    std::string path;
    for (std::size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return "file:" + path;
}

// Four channels with no meaning given: the resampler keeps each channel as it is.
AVChannelLayout FourPlainChannels() {
    AVChannelLayout layout{};
    layout.order = AV_CHANNEL_ORDER_UNSPEC;
    layout.nb_channels = kChannels;
    return layout;
}

}  // namespace

// A `stream` of 0 or more means the whole chain is open; Read and Seek test only that, so a failed
// Open must go through Fail, which sets it back to -1. The packet and the frame outlive Close and
// serve each film opened.
struct LibavAmbisonicTrack::Impl {
    std::string caFile;
    int timeoutSeconds;
    std::atomic<bool> cancelled{false};
    std::string url;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    int rate = 0;
    // Converted frames not read yet, from `pendingAt` on.
    std::vector<float> pending;
    std::size_t pendingAt = 0;
    // After a seek: the film frame reading is to start at, until the first decoded frame; then
    // the frames still to drop before it.
    std::int64_t seekFrame = -1;
    std::int64_t drop = 0;
    // `flushed`: the decoder has been told that no more packets come. `ended`: Read has nothing
    // more to give until a Seek or a new Open.
    bool flushed = false, ended = false;

    ~Impl() {
        Close();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    // Works on a half-built chain and when called twice, since the libav free functions accept
    // null and set the pointers to null.
    void Close() {
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
    }
    // libavformat calls this while it blocks; a 1 makes the call in progress give up, so Cancel
    // need not wait for the time-out.
    static int Interrupted(void* self) { return static_cast<Impl*>(self)->cancelled ? 1 : 0; }

    std::string Fail(const std::string& why) {
        Close();
        return "LibavAmbisonicTrack: " + url + " " + why;
    }

    // Decodes the next frame of the track into `pending`; false at its end.
    bool DecodeMore() {
        for (;;) {
            int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                Convert();
                av_frame_unref(frame);
                return true;
            }
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN)) return Stop("could not be decoded", got);
            // The decoder wants input, but the last of it has already been sent.
            if (flushed) return false;
            int read = av_read_frame(format, packet);
            if (read == AVERROR_EOF) {
                flushed = true;
                // A null packet starts draining: the frames the decoder still holds come out
                // before it reports AVERROR_EOF.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (read < 0) return Stop("could not be read", read);
            if (packet->stream_index == stream) {
                int sent = avcodec_send_packet(codec, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    return Stop("could not be decoded", sent);
                }
            }
            av_packet_unref(packet);
        }
    }
    // Returns false so that DecodeMore can end with it. An error after Cancel is expected and not
    // logged.
    bool Stop(const char* what, int error) {
        if (!cancelled) Log::Line("LibavAmbisonicTrack: the sound of " + url + " " + what + ": " + ErrorText(error));
        return false;
    }
    void Convert() {
        // An upper bound that also counts samples held back from earlier frames; `out` is cut to
        // what was really made.
        const int room = swr_get_out_samples(resampler, frame->nb_samples);
        std::vector<float> out(std::size_t(std::max(room, 0)) * kChannels);
        auto* target = reinterpret_cast<std::uint8_t*>(out.data());
        int made = swr_convert(resampler, &target, room, const_cast<const std::uint8_t**>(frame->extended_data),
                               frame->nb_samples);
        if (made <= 0) return;
        out.resize(std::size_t(made) * kChannels);
        if (seekFrame >= 0) {
            // A seek lands at or before the place asked for: the frames up to it are dropped.
            const std::int64_t pts = frame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE) {
                const AVRational base = format->streams[stream]->time_base;
                // Both terms are in frames at the output rate. A seek to 2000 ms at 48000 Hz asks
                // for frame 96000; if the first decoded frame is stamped 1.9 s (91200), 4800 are
                // dropped, over several calls if need be. A frame stamped later than the target
                // drops none.
                drop = std::max<std::int64_t>(0, seekFrame - av_rescale_q(pts, base, AVRational{1, rate}));
            }
            seekFrame = -1;
        }
        const auto skip = std::size_t(std::min<std::int64_t>(drop, made));
        drop -= std::int64_t(skip);
        // Starting over once all is read keeps the buffer from growing with the film.
        if (pendingAt >= pending.size()) {
            pending.clear();
            pendingAt = 0;
        }
        pending.insert(pending.end(), out.begin() + std::ptrdiff_t(skip * kChannels), out.end());
    }
};

LibavAmbisonicTrack::LibavAmbisonicTrack(std::string caFile, int timeoutSeconds) : m(std::make_unique<Impl>()) {
    m->caFile = std::move(caFile);
    m->timeoutSeconds = timeoutSeconds;
}

LibavAmbisonicTrack::~LibavAmbisonicTrack() = default;

// The flag is never lowered, so a cancelled track stays cancelled through a later Open too.
void LibavAmbisonicTrack::Cancel() { m->cancelled = true; }

std::string LibavAmbisonicTrack::Open(const std::string& url, int sampleRate, bool markedOnly) {
    m->Close();
    m->url = url;
    m->rate = sampleRate;
    m->format = avformat_alloc_context();
    if (!m->format) return m->Fail("could not be opened: out of memory");
    // Set before opening, because opening may itself block on the network.
    m->format->interrupt_callback = {&Impl::Interrupted, m.get()};
    AVDictionary* options = nullptr;
    // The option is in microseconds: 15 s becomes 15000000. The 64-bit product keeps long
    // time-outs from overflowing an int.
    av_dict_set(&options, "rw_timeout", std::to_string(std::int64_t(m->timeoutSeconds) * 1000000).c_str(), 0);
    if (url.starts_with("https://")) {
        av_dict_set(&options, "tls_verify", "1", 0);
        if (!m->caFile.empty()) av_dict_set(&options, "ca_file", m->caFile.c_str(), 0);
    }
    int opened = avformat_open_input(&m->format, Source(url).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input has already freed the context when it fails, so Close must not see
        // it.
        m->format = nullptr;
        return m->Fail("could not be opened: " + ErrorText(opened));
    }
    if (int found = avformat_find_stream_info(m->format, nullptr); found < 0)
        return m->Fail("could not be read: " + ErrorText(found));
    const AVCodec* decoder = nullptr;
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m->stream < 0 || !decoder) return m->Fail("has no sound track it can decode");
    const AVCodecParameters* track = m->format->streams[m->stream]->codecpar;
    if (track->ch_layout.nb_channels != kChannels)
        return m->Fail("has sound of " + std::to_string(track->ch_layout.nb_channels) +
                       " channels, not the four of first-order ambisonic sound");
    // Without `markedOnly` any track of four channels is taken, whatever its layout says.
    if (markedOnly && track->ch_layout.order != AV_CHANNEL_ORDER_AMBISONIC)
        return m->Fail("has four channels of sound not marked ambisonic");
    m->codec = avcodec_alloc_context3(decoder);
    if (!m->codec) return m->Fail("could not be decoded: out of memory");
    if (int copied = avcodec_parameters_to_context(m->codec, track); copied < 0)
        return m->Fail("could not be decoded: " + ErrorText(copied));
    if (int ready = avcodec_open2(m->codec, decoder, nullptr); ready < 0)
        return m->Fail("could not be decoded: " + ErrorText(ready));
    // The same plain layout stands on both sides, so only the sample format and the rate change.
    AVChannelLayout four = FourPlainChannels();
    if (int made = swr_alloc_set_opts2(&m->resampler, &four, AV_SAMPLE_FMT_FLT, sampleRate, &four, m->codec->sample_fmt,
                                       m->codec->sample_rate, 0, nullptr);
        made < 0 || swr_init(m->resampler) < 0)
        return m->Fail("has sound at a rate or format that cannot be converted");
    m->pending.clear();
    m->pendingAt = 0;
    m->flushed = m->ended = false;
    m->seekFrame = -1;
    return {};
}

// Counts in frames of four floats, while `pendingAt` counts floats. Fewer than `frames` come back
// only at the end, after an error or after Cancel.
std::size_t LibavAmbisonicTrack::Read(float* ambix, std::size_t frames) {
    if (m->stream < 0) return 0;
    std::size_t done = 0;
    while (done < frames && !m->ended) {
        const std::size_t have = (m->pending.size() - m->pendingAt) / kChannels;
        if (have == 0) {
            // A decoded frame may add nothing, being dropped or held by the resampler, so the loop
            // asks again until there is sound or DecodeMore returns false.
            if (m->cancelled || !m->DecodeMore()) m->ended = true;
            continue;
        }
        const std::size_t n = std::min(have, frames - done);
        std::copy_n(m->pending.data() + m->pendingAt, n * kChannels, ambix + done * kChannels);
        m->pendingAt += n * kChannels;
        done += n;
    }
    return done;
}

void LibavAmbisonicTrack::Seek(int milliseconds) {
    if (m->stream < 0) return;
    const std::int64_t at = std::int64_t(std::max(0, milliseconds)) * (AV_TIME_BASE / 1000);
    // With stream -1 the time is in microseconds (2500 ms is 2500000). `at` is also the upper
    // limit, so the seek lands no later than asked and Convert can drop the surplus.
    if (int sought = avformat_seek_file(m->format, -1, INT64_MIN, at, at, 0); sought < 0)
        Log::Line("LibavAmbisonicTrack: could not seek the sound of " + m->url + " to " + std::to_string(milliseconds) +
                  " ms: " + ErrorText(sought));
    // Also lets a decoder that was drained at the film's end take packets again.
    avcodec_flush_buffers(m->codec);
    // The resampler's held-back samples belong to the old place.
    swr_close(m->resampler);
    // Closing keeps the resampler's settings, so it only needs starting again.
    swr_init(m->resampler);
    m->pending.clear();
    m->pendingAt = 0;
    m->flushed = m->ended = false;
    m->seekFrame = std::int64_t(std::max(0, milliseconds)) * m->rate / 1000;
    m->drop = 0;
}

}  // namespace Quenby::Platform
