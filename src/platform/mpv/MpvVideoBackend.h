#pragma once
// The video decoder on libmpv. One mpv instance per backend, made in the constructor (which sets
// LC_NUMERIC to "C", as libmpv requires) and ended in the destructor.
//
// Threads: all members on the main thread (RenderToFramebuffer with the caller's OpenGL context
// current, the same context every call). mpv's wake-up and render-update callbacks run
// on mpv's threads; they only raise a flag and wake a waiting WaitUntil, never call into mpv.
// Addresses: "https://" with TLS verification always on (the CA file of the options, when given,
// instead of the system's store), or "file://". Network streams reconnect after a dropped
// connection; a file that does not open, or a playing stream that does not advance, within the
// stall time-out ends as failed with VideoError::TimedOut.
// Output: Texture draws with mpv's software renderer (headless), OpenGL renders with its OpenGL
// render API into the caller's framebuffer (a file loaded before the first render waits for it),
// None decodes without drawing.
// Time: the film plays in wall time (PlaysInWallTime), or as fast as it decodes when untimed.
// Subtitles: never drawn into the picture; the text tracks of the film, a .srt/.vtt file of the
// film's name beside a local film and the files added are read, the first track in one of the
// subtitle languages chosen (or the one the file marks as default).

#include <memory>
#include <string>
#include <vector>

#include "platform/video/VideoBackend.h"

namespace Quenby::Platform {

struct MpvOptions {
    VideoOutput output = VideoOutput::Texture;
    std::string caFile;    // trusted CA for https; empty: the system's store
    bool audio = false;    // sound through the default audio output; off: no audio output
    bool untimed = false;  // decode as fast as possible (benchmarks), not in wall time
    double stallTimeoutSeconds = 15;
    // Subtitle languages in order of preference, as files name them ("it", "ita"); empty: mpv's.
    std::vector<std::string> subtitleLanguages;
};

class MpvVideoBackend : public VideoBackend {
public:
    // Throws std::runtime_error when mpv cannot be created or refuses the options.
    explicit MpvVideoBackend(const MpvOptions& options);
    ~MpvVideoBackend() override;

    VideoOutput Output() const override;
    std::string Load(const std::string& url) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Unload() override;
    void SeekTo(int milliseconds) override;
    void SetSoundTrack(bool on) override;
    void SetSpeed(double rate) override;
    int PositionMs() const override;
    int DurationMs() const override;
    int VideoWidth() const override;
    int VideoHeight() const override;
    void AddSubtitles(const std::string& url) override;
    std::string SubtitleText() const override;
    bool HasSubtitles() const override;
    std::vector<VideoEvent> TakeEvents() override;
    bool DrawFrame(Texture2D& target) override;
    bool RenderToFramebuffer(const GlFramebuffer& target) override;
    bool FrameWaiting() const override;
    bool PlaysInWallTime() const override;
    void WaitUntil(std::chrono::steady_clock::time_point deadline) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace Quenby::Platform
