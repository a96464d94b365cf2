#pragma once
// The contract a video decoder meets to serve a VideoPlayer (the libmpv backend, the scripted fake
// of the tests). The player keeps the rules of its states; a backend only decodes and reports.
//
// Threads: every member is called on the main thread by the one player that owns the backend.
// A backend's own threads only produce events, which the player collects in TakeEvents.
// Ownership: the player owns its backend; the backend owns its decoder and its threads and stops
// them in its destructor.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace Quenby::Platform {

class Texture2D;

// What a player draws its frames into: the texture of its target materials (software drawing,
// the headless runtime), the window runtime's framebuffer (RenderToFramebuffer), or nothing.
enum class VideoOutput { Texture, OpenGL, None };

// The player's error enumeration, as the two codes of the error notification carry it: the first
// is Unspecified or ServerDied, the second says more.
enum VideoError : int {
    Unspecified = 1,
    ServerDied = 100,
    NotValidForProgressivePlayback = 200,
    TimedOut = -110,
    InputOutput = -1004,
    Malformed = -1007,
    Unsupported = -1010,
};

struct VideoEvent {
    enum class Kind {
        Loaded,      // the file is open and its duration known; held paused
        FrameShown,  // a new frame is on the output (or, without output, playback advanced)
        Ended,       // the end of the file was reached
        Failed,      // the file ended with an error (codes below); the backend stopped it
    };
    explicit VideoEvent(Kind kind, int code = 0, int extra = 0, std::string detail = {})
        : kind(kind), code(code), extra(extra), detail(std::move(detail)) {}

    Kind kind;
    int code = 0;
    int extra = 0;
    std::string detail;  // for the log: what failed
};

// The surface of the window runtime's renderer: a framebuffer object of the OpenGL context that
// is current on the calling thread, and the way to reach that context's functions.
struct GlFramebuffer {
    void* (*getProcAddress)(void* context, const char* name) = nullptr;
    void* context = nullptr;
    int fbo = 0;
    int width = 0;
    int height = 0;
    bool flipY = false;
};

class VideoBackend {
public:
    virtual ~VideoBackend() = default;

    // Where this backend draws; fixed for its life.
    virtual VideoOutput Output() const = 0;

    // Starts opening `url` (already checked by the player), held paused. Returns an empty text,
    // or why it could not even start.
    virtual std::string Load(const std::string& url) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Holds playback paused at its start, the file kept open.
    virtual void Stop() = 0;
    // Closes the file; no event of it comes afterwards.
    virtual void Unload() = 0;
    virtual void SeekTo(int milliseconds) = 0;
    // Whether the decoder plays the film's sound track (on until told otherwise; kept across
    // loads). Off while the sound is played elsewhere; the film then keeps time by the clock.
    virtual void SetSoundTrack(bool on) = 0;
    // The rate of playback (1: normal); kept across loads.
    virtual void SetSpeed(double rate) = 0;

    // What the decoder reports now; 0 while it does not know.
    virtual int PositionMs() const = 0;
    virtual int DurationMs() const = 0;
    virtual int VideoWidth() const = 0;
    virtual int VideoHeight() const = 0;

    // Subtitles: the backend shows none itself; it finds the film's own text tracks (and, where it
    // can, a subtitle file beside it) and tells the text of the cue at the current position.
    // AddSubtitles adds the file at `url` (checked by the player) to the film loaded last and
    // prefers it; it lasts until the next Load.
    virtual void AddSubtitles(const std::string& url) = 0;
    // The cue's text now, lines separated by "\n"; empty when none is due.
    virtual std::string SubtitleText() const = 0;
    // Whether the film opened has a subtitle track chosen (its own, one beside it or one added),
    // so that cues may come.
    virtual bool HasSubtitles() const = 0;

    // The events since the last call, in order.
    virtual std::vector<VideoEvent> TakeEvents() = 0;
    // Texture output: draws the newest frame into `target` when one came since the last draw
    // (resizing is the caller's business: the backend draws at target's size). True when it drew.
    virtual bool DrawFrame(Texture2D& target) = 0;
    // OpenGL output: renders the newest frame into `target` without waiting for the display.
    // True when a frame was rendered.
    virtual bool RenderToFramebuffer(const GlFramebuffer& target) = 0;
    // OpenGL output: whether RenderToFramebuffer has something to render (a new frame, or its
    // first call, which sets up the renderer). Stays true until a render takes it.
    virtual bool FrameWaiting() const = 0;

    // When set, the backend plays in wall time, so the headless frame loop is held to wall time
    // while a film plays, and the film and the virtual clock advance together. The wait ends
    // early when the backend signals (WaitUntil returns at an event or a new frame).
    virtual bool PlaysInWallTime() const = 0;
    virtual void WaitUntil(std::chrono::steady_clock::time_point deadline) = 0;
};

}  // namespace Quenby::Platform
