#include "platform/mpv/MpvVideoBackend.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/render/Texture2D.h"

namespace Quenby::Platform {

namespace {

using Clock = std::chrono::steady_clock;

// How mpv says that no audio output would open (it then plays on without sound).
constexpr std::string_view kNoAudioDevice = "Could not open/initialize audio device";
// The id of the subtitle track chosen; it has no value while none is.
constexpr const char* kSubtitleTrack = "current-tracks/sub/id";
// Marks the reply of the command that adds a subtitle file.
constexpr std::uint64_t kSubtitleReply = 1;

// What an mpv end-of-file error means in the player's error codes.
VideoEvent Failure(int mpvError, const std::string& url) {
    int extra = VideoError::Unspecified;
    switch (mpvError) {
        case MPV_ERROR_LOADING_FAILED:
            extra = VideoError::InputOutput;
            break;
        case MPV_ERROR_UNKNOWN_FORMAT:
            extra = VideoError::Unsupported;
            break;
        case MPV_ERROR_NOTHING_TO_PLAY:
            extra = VideoError::Malformed;
            break;
        default:
            break;
    }
    return VideoEvent(VideoEvent::Kind::Failed, VideoError::Unspecified, extra,
                      "could not play " + url + ": " + mpv_error_string(mpvError));
}

}  // namespace

struct MpvVideoBackend::Impl {
    enum class Phase { Idle, Opening, Open, Over };

    MpvOptions options;
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;

    // Raised by mpv's callbacks (its threads); read and lowered on the main thread.
    std::mutex mutex;
    std::condition_variable wake;
    bool signalled = false;
    std::atomic<bool> frameReady{false};
    bool hasFrame = false;  // mpv has had a frame of the current file to draw
    // Something may have changed what the properties read (mpv spoke, or was told something):
    // a paused film's are read again only then, not at every question of every frame (each read
    // is a round trip to mpv's own thread).
    std::atomic<bool> propertiesStale{true};

    Phase phase = Phase::Idle;
    std::string url;
    std::int64_t entryId = -1;
    bool started = false;             // the current entry's start-file arrived
    bool waitingForRenderer = false;  // Load came before the OpenGL renderer existed
    bool paused = true;
    bool silent = false;  // no audio device: said once
    Clock::time_point lastProgress;
    int position = 0, duration = 0, width = 0, height = 0;
    std::string subtitles;  // a file to add once the film is open
    std::string subtitleText;
    bool subtitleTrack = false;  // mpv has chosen a subtitle track of the film open
    std::vector<std::uint8_t> pixels;
    std::string lastLine;  // mpv's last log line, and how often it came again since
    int repeats = 0;

    void SayRepeats() {
        if (repeats > 0) Log::Line(lastLine + " (" + std::to_string(repeats) + " more times)");
        repeats = 0;
    }

    static void OnWakeup(void* self) { static_cast<Impl*>(self)->Signal(); }
    static void OnRenderUpdate(void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->frameReady = true;
        impl->Signal();
    }
    void Signal() {
        propertiesStale = true;
        {
            std::lock_guard lock(mutex);
            signalled = true;
        }
        wake.notify_all();
    }

    // Whether a render now draws a frame of the film: mpv's update says a new one came, or it
    // announced one it has stopped waiting for (mpv waits a fraction of a second for the render,
    // then keeps the frame as its current one, which a render without a new frame draws: a
    // window that comes late, on a busy machine, still shows a paused film's seek).
    bool TakeFrame() {
        if (!frameReady.exchange(false)) return false;
        if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME) hasFrame = true;
        return hasFrame;
    }

    void Set(const char* name, const std::string& value) {
        if (int e = mpv_set_option_string(mpv, name, value.c_str()); e < 0)
            throw std::runtime_error(std::string("MpvVideoBackend: mpv refused option ") + name + "=" + value + ": " +
                                     mpv_error_string(e));
    }
    void Command(std::initializer_list<const char*> args) {
        std::vector<const char*> list(args);
        list.push_back(nullptr);
        propertiesStale = true;
        if (int e = mpv_command(mpv, list.data()); e < 0)
            Log::Line(std::string("MpvVideoBackend: mpv command ") + list[0] + " failed: " + mpv_error_string(e));
    }
    // In the background: a subtitle file on a server may take seconds to come, and the frames must
    // not wait for it. A failure comes back as the command's reply.
    void AddSubtitleFile() {
        const char* args[] = {"sub-add", subtitles.c_str(), "select", nullptr};
        if (int e = mpv_command_async(mpv, kSubtitleReply, args); e < 0) SayNoSubtitles(e);
    }
    void SayNoSubtitles(int error) const {
        Log::Line("MpvVideoBackend: mpv could not add the subtitles " + subtitles + ": " + mpv_error_string(error));
    }
    void SetPause(bool value) {
        int flag = value ? 1 : 0;
        mpv_set_property(mpv, "pause", MPV_FORMAT_FLAG, &flag);
        paused = value;
        propertiesStale = true;
        lastProgress = Clock::now();
    }
    double Property(const char* name, double fallback) const {
        double value = 0;
        return mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : fallback;
    }
    std::int64_t IntProperty(const char* name, std::int64_t fallback) const {
        std::int64_t value = 0;
        return mpv_get_property(mpv, name, MPV_FORMAT_INT64, &value) >= 0 ? value : fallback;
    }
    void Refresh() {
        if (phase != Phase::Open || (paused && !propertiesStale.exchange(false))) return;
        position = static_cast<int>(Property("time-pos", position / 1000.0) * 1000);
        duration = static_cast<int>(Property("duration", duration / 1000.0) * 1000);
        width = static_cast<int>(IntProperty("width", width));
        height = static_cast<int>(IntProperty("height", height));
    }
    void Handle(const mpv_event& event, std::vector<VideoEvent>& out) {
        switch (event.event_id) {
            case MPV_EVENT_LOG_MESSAGE: {
                auto* m = static_cast<mpv_event_log_message*>(event.data);
                std::string text = m->text;
                while (!text.empty() && text.back() == '\n') text.pop_back();
                const std::string_view prefix = m->prefix;
                // A missing sound device is one line of ours; mpv's own lines about it say no more.
                if (prefix == "ao" || prefix.starts_with("ao/")) break;
                if (text.starts_with(kNoAudioDevice)) {
                    if (!silent)
                        Log::Warning("MpvVideoBackend: no audio device could be opened; films play without sound");
                    silent = true;
                    break;
                }
                std::string line = std::string("mpv: [") + m->prefix + "] " + text;
                // A decoder that fails on every frame says so once, and how often it repeated.
                if (line == lastLine) {
                    ++repeats;
                    break;
                }
                SayRepeats();
                Log::Line(line);
                lastLine = std::move(line);
                break;
            }
            case MPV_EVENT_COMMAND_REPLY:
                if (event.reply_userdata == kSubtitleReply && event.error < 0) SayNoSubtitles(event.error);
                break;
            case MPV_EVENT_START_FILE:
                started = static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id == entryId;
                break;
            case MPV_EVENT_FILE_LOADED:
                if (!started || phase != Phase::Opening) break;
                phase = Phase::Open;
                if (!subtitles.empty()) AddSubtitleFile();
                lastProgress = Clock::now();
                Refresh();
                out.emplace_back(VideoEvent::Kind::Loaded);
                break;
            case MPV_EVENT_PROPERTY_CHANGE: {
                const auto* property = static_cast<mpv_event_property*>(event.data);
                if (std::string_view(property->name) == "sub-text") {
                    subtitleText = property->format == MPV_FORMAT_STRING && property->data
                                       ? *static_cast<const char* const*>(property->data)
                                       : "";
                    break;
                }
                if (std::string_view(property->name) == kSubtitleTrack) {
                    subtitleTrack = property->format == MPV_FORMAT_INT64;
                    break;
                }
                if (property->format != MPV_FORMAT_DOUBLE) break;
                if (phase == Phase::Open && !paused) {
                    lastProgress = Clock::now();
                    out.emplace_back(VideoEvent::Kind::FrameShown);
                }
                break;
            }
            case MPV_EVENT_END_FILE: {
                auto* end = static_cast<mpv_event_end_file*>(event.data);
                if (end->playlist_entry_id != entryId || phase == Phase::Idle || phase == Phase::Over) break;
                if (end->reason == MPV_END_FILE_REASON_EOF) {
                    phase = Phase::Over;
                    out.emplace_back(VideoEvent::Kind::Ended);
                } else if (end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED) {
                    // mpv plays on without sound and only reports it at the film's end.
                    phase = Phase::Over;
                    out.emplace_back(VideoEvent::Kind::Ended);
                } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
                    phase = Phase::Over;
                    out.push_back(Failure(end->error, url));
                }
                break;
            }
            default:
                break;
        }
    }
    std::string StartLoading() {
        waitingForRenderer = false;
        const char* args[] = {"loadfile", url.c_str(), "replace", nullptr};
        if (int e = mpv_command(mpv, args); e < 0) {
            phase = Phase::Idle;
            return "MpvVideoBackend: mpv refused " + url + ": " + mpv_error_string(e);
        }
        entryId = IntProperty("playlist/0/id", -1);
        return {};
    }
    void CheckStall(std::vector<VideoEvent>& out) {
        bool waiting = phase == Phase::Opening || (phase == Phase::Open && !paused);
        if (!waiting) return;
        auto limit = std::chrono::duration<double>(options.stallTimeoutSeconds);
        if (Clock::now() - lastProgress < limit) return;
        out.emplace_back(VideoEvent::Kind::Failed, VideoError::Unspecified, VideoError::TimedOut,
                         url + " made no progress for " + std::to_string(int(options.stallTimeoutSeconds)) + " s");
        Command({"stop"});
        phase = Phase::Over;
    }
};

MpvVideoBackend::MpvVideoBackend(const MpvOptions& options) : m(std::make_unique<Impl>()) {
    // libmpv reads and writes numbers in the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    m->options = options;
    m->mpv = mpv_create();
    if (!m->mpv) throw std::runtime_error("MpvVideoBackend: mpv could not be created");
    try {
        m->Set("config", "no");
        m->Set("terminal", "no");
        m->Set("idle", "yes");
        m->Set("keep-open", "no");
        m->Set("pause", "yes");
        m->Set("ytdl", "no");
        m->Set("input-default-bindings", "no");
        m->Set("hwdec", "no");
        m->Set("vo", options.output == VideoOutput::None ? "null" : "libmpv");
        if (!options.audio) m->Set("ao", "null");  // otherwise mpv's own choice of output
        if (options.untimed) m->Set("untimed", "yes");
        // Subtitles are shown by the scene (on the screen and in the headset), not in the picture.
        m->Set("sub-visibility", "no");
        m->Set("sub-auto", "exact");
        if (!options.subtitleLanguages.empty()) {
            std::string languages;
            for (const std::string& language : options.subtitleLanguages)
                languages += (languages.empty() ? "" : ",") + language;
            m->Set("slang", languages);
        }
        m->Set("tls-verify", "yes");
        if (!options.caFile.empty()) m->Set("tls-ca-file", options.caFile);
        m->Set("network-timeout", std::to_string(int(options.stallTimeoutSeconds)));
        // Network streams open again where they broke off after a dropped connection.
        m->Set("stream-lavf-o", "reconnect=1,reconnect_streamed=1,reconnect_on_network_error=1,reconnect_delay_max=4");
        if (int e = mpv_initialize(m->mpv); e < 0)
            throw std::runtime_error(std::string("MpvVideoBackend: mpv did not start: ") + mpv_error_string(e));
        mpv_request_log_messages(m->mpv, "error");
        mpv_observe_property(m->mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m->mpv, 0, "sub-text", MPV_FORMAT_STRING);
        mpv_observe_property(m->mpv, 0, kSubtitleTrack, MPV_FORMAT_INT64);
        mpv_set_wakeup_callback(m->mpv, &Impl::OnWakeup, m.get());
        if (options.output == VideoOutput::Texture) {
            char sw[] = MPV_RENDER_API_TYPE_SW;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, sw}, {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (int e = mpv_render_context_create(&m->render, m->mpv, params); e < 0)
                throw std::runtime_error(std::string("MpvVideoBackend: no software renderer: ") + mpv_error_string(e));
            mpv_render_context_set_update_callback(m->render, &Impl::OnRenderUpdate, m.get());
        }
    } catch (...) {
        if (m->render) mpv_render_context_free(m->render);
        mpv_terminate_destroy(m->mpv);
        throw;
    }
}

MpvVideoBackend::~MpvVideoBackend() {
    m->SayRepeats();
    if (m->render) mpv_render_context_free(m->render);
    mpv_terminate_destroy(m->mpv);
}

VideoOutput MpvVideoBackend::Output() const { return m->options.output; }

std::string MpvVideoBackend::Load(const std::string& url) {
    m->SayRepeats();
    m->lastLine.clear();
    m->url = url;
    m->position = m->duration = m->width = m->height = 0;
    m->subtitles.clear();
    m->subtitleText.clear();
    m->subtitleTrack = false;
    m->started = false;
    m->hasFrame = false;
    m->SetPause(true);
    m->phase = Impl::Phase::Opening;
    m->lastProgress = Clock::now();
    // mpv's video output needs its renderer before a film opens: with OpenGL output the file
    // waits for the first RenderToFramebuffer (or, never rendered, times out).
    if (m->options.output == VideoOutput::OpenGL && !m->render) {
        m->entryId = -1;
        m->waitingForRenderer = true;
        return {};
    }
    return m->StartLoading();
}

void MpvVideoBackend::Play() { m->SetPause(false); }
void MpvVideoBackend::Pause() { m->SetPause(true); }

void MpvVideoBackend::Stop() {
    m->SetPause(true);
    if (m->phase == Impl::Phase::Open) SeekTo(0);
}

void MpvVideoBackend::Unload() {
    if (m->phase != Impl::Phase::Idle && !m->waitingForRenderer) m->Command({"stop"});
    m->waitingForRenderer = false;
    m->hasFrame = false;
    m->phase = Impl::Phase::Idle;
    m->entryId = -1;
}

void MpvVideoBackend::SeekTo(int milliseconds) {
    if (m->phase != Impl::Phase::Open) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", milliseconds / 1000.0);
    m->Command({"seek", seconds, "absolute"});
    m->lastProgress = Clock::now();
}

void MpvVideoBackend::SetSoundTrack(bool on) {
    // "aid" is also the option of later files, so the choice holds across loads.
    if (int e = mpv_set_property_string(m->mpv, "aid", on ? "auto" : "no"); e < 0)
        Log::Line(std::string("MpvVideoBackend: mpv refused to turn the sound track ") + (on ? "on" : "off") + ": " +
                  mpv_error_string(e));
}

void MpvVideoBackend::SetSpeed(double rate) {
    if (int e = mpv_set_property_async(m->mpv, 0, "speed", MPV_FORMAT_DOUBLE, &rate); e < 0)
        Log::Line(std::string("MpvVideoBackend: mpv refused the speed ") + std::to_string(rate) + ": " +
                  mpv_error_string(e));
}

int MpvVideoBackend::PositionMs() const {
    m->Refresh();
    return m->position;
}
int MpvVideoBackend::DurationMs() const {
    m->Refresh();
    return m->duration;
}
int MpvVideoBackend::VideoWidth() const {
    m->Refresh();
    return m->width;
}
int MpvVideoBackend::VideoHeight() const {
    m->Refresh();
    return m->height;
}

void MpvVideoBackend::AddSubtitles(const std::string& url) {
    m->subtitles = url;
    if (m->phase == Impl::Phase::Open) m->AddSubtitleFile();
}

std::string MpvVideoBackend::SubtitleText() const { return m->phase == Impl::Phase::Open ? m->subtitleText : ""; }

bool MpvVideoBackend::HasSubtitles() const { return m->phase == Impl::Phase::Open && m->subtitleTrack; }

std::vector<VideoEvent> MpvVideoBackend::TakeEvents() {
    {
        std::lock_guard lock(m->mutex);
        m->signalled = false;
    }
    std::vector<VideoEvent> events;
    for (;;) {
        mpv_event* event = mpv_wait_event(m->mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        m->Handle(*event, events);
    }
    // A paused film is not stalled; the time-out counts from the moment it plays again.
    if (m->phase == Impl::Phase::Open && m->paused) m->lastProgress = Clock::now();
    m->CheckStall(events);
    return events;
}

bool MpvVideoBackend::DrawFrame(Texture2D& target) {
    if (!m->render || !m->TakeFrame()) return false;
    int size[2] = {target.Width(), target.Height()};
    std::size_t stride = std::size_t(size[0]) * 4;
    m->pixels.resize(stride * std::size_t(size[1]));
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m->pixels.data()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(m->render, params) < 0) return false;
    // The fourth byte is undefined in "rgb0": the frame is opaque.
    for (std::size_t i = 3; i < m->pixels.size(); i += 4) m->pixels[i] = 255;
    target.LoadRawData(m->pixels, RowOrder::TopDown);
    target.Apply(false);
    return true;
}

bool MpvVideoBackend::RenderToFramebuffer(const GlFramebuffer& target) {
    if (m->options.output != VideoOutput::OpenGL || !target.getProcAddress) return false;
    if (!m->render) {
        mpv_opengl_init_params gl{target.getProcAddress, target.context};
        char api[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (int e = mpv_render_context_create(&m->render, m->mpv, params); e < 0) {
            Log::Line(std::string("MpvVideoBackend: no OpenGL renderer: ") + mpv_error_string(e));
            return false;
        }
        mpv_render_context_set_update_callback(m->render, &Impl::OnRenderUpdate, m.get());
        if (m->waitingForRenderer) {
            if (std::string refused = m->StartLoading(); !refused.empty()) Log::Line(refused);
        }
        m->frameReady = true;
    }
    if (!m->TakeFrame()) return false;
    mpv_opengl_fbo fbo{target.fbo, target.width, target.height, 0};
    int flip = target.flipY ? 1 : 0;
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv_render_context_render(m->render, params) >= 0;
}

bool MpvVideoBackend::FrameWaiting() const {
    // mpv's render-update callback raises the flag for each new frame (and for a redraw it asks for).
    return m->options.output == VideoOutput::OpenGL && (!m->render || m->frameReady);
}

bool MpvVideoBackend::PlaysInWallTime() const { return !m->options.untimed; }

void MpvVideoBackend::WaitUntil(Clock::time_point deadline) {
    std::unique_lock lock(m->mutex);
    m->wake.wait_until(lock, deadline, [&] { return m->signalled; });
}

}  // namespace Quenby::Platform
