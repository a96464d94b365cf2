#pragma once
// The video player component: loads one address at a time (remote "https://" or local
// "file://"), plays, pauses, stops, seeks, and reports ready, first frame, end and error. Its
// decoding sits in a VideoBackend that the engine's video backend factory makes (libmpv in the
// program, a scripted fake in tests); without a factory, Load fails and says so.
//
// Threads: main thread only, calls and notifications alike. The notifications are delivered in
// the frame loop's notification step (the player is a FramePump while it has a backend), never
// inside one of the calls below.
// Ownership: the player owns its backend (made at the first Load, kept until the player goes)
// and its frame texture; the target materials are shared with the screens that show them.
//
// Notifications, each at most once per loaded file:
// - onReady: the file is open, its duration known; playback is held paused until Play.
//   Not after a failed load (onError instead), nor for a file unloaded before it opened.
// - onFirstFrameReady: the first frame shown after Play (drawn into the texture when the output
//   is Texture). Not while the player has never been told to play.
// - onEnd: playback reached the end of the file. Not for Stop or Unload.
// - onError(code, extra): the file could not be opened or failed while playing (a stream that
//   stalls longer than the backend's time-out counts as failed with TimedOut); codes are
//   VideoError values. After it the state is Error; onEnd does not follow.
// A notification whose receiver is empty is dropped. A receiver may call the player (Stop,
// Unload, Load...); events of a file it unloads are not delivered.
//
// Sound: a file loaded with FilmSoundTrack::Ambisonic (or AmbisonicIfMarked, when the file marks
// its track so) has its sound played by the engine's film sound (FilmSpatialSound), turned by the
// head of the drawn camera every frame and kept in step with the film's position; the backend's own
// track is off meanwhile. Without a film sound factory, or when the track cannot be played so (not
// four channels, no sound device), the backend plays the track as it is.
//
// States follow VideoState; Seek, position and duration answer only in the states noted below.
// Time: a backend that plays in wall time holds the headless frame loop to wall time (in Poll)
// while a file opens or plays, so the film and the virtual clock advance together.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AmbisonicTrack.h"
#include "platform/core/Component.h"
#include "platform/core/FramePump.h"
#include "platform/video/VideoBackend.h"

namespace Quenby::Platform {

class FilmSpatialSound;
class Material;

enum class VideoState { NotReady = 0, Ready = 1, End = 2, Playing = 3, Paused = 4, Stopped = 5, Error = 6 };

class VideoPlayer : public Component, public FramePump {
public:
    // Texture output: the largest side of the frame texture; larger films are scaled down.
    static constexpr int kMaxTextureSide = 2048;

    VideoPlayer();
    ~VideoPlayer() override;

    // Scene setting: the materials whose main texture shows the frames (Texture output).
    std::vector<std::shared_ptr<Material>> targetMaterials;

    std::function<void()> onReady;
    std::function<void()> onFirstFrameReady;
    std::function<void()> onEnd;
    std::function<void(int code, int extra)> onError;

    // Starts loading `url`; an earlier file is unloaded first. Returns an empty text, or what
    // refused it at once (no backend, an address that is neither "https://" nor "file://", the
    // backend's own refusal); no notification follows a refusal. `sound` says how its sound plays.
    std::string Load(const std::string& url, FilmSoundTrack sound = FilmSoundTrack::AsIs);
    // From Ready, Paused or Stopped; otherwise nothing.
    void Play();
    // Only when initialised and playing.
    void Pause();
    void Stop();
    // Only when initialised; the state becomes NotReady.
    void Unload();
    // Only when initialised and Ready, Playing or Paused.
    void SeekTo(int milliseconds);
    // The rate of playback (1: normal, kept across loads), clamped to [0.5, 2]; only when initialised.
    // Small changes keep a film in step with others without a jump.
    void SetSpeed(double rate);
    double Speed() const { return m_speed; }
    // fraction x duration, only when the duration is above 0 and as SeekTo.
    void SeekToFraction(float fraction);
    // Adds the subtitle file at `url` to the file loaded last, preferred over its own tracks.
    // Returns an empty text, or why it was refused (nothing loaded, an address that is neither
    // "https://" nor "file://").
    std::string AddSubtitles(const std::string& url);
    // The subtitle cue due now (the film's own text track, a file beside a local film or the one
    // added), lines separated by "\n"; empty when none is due or nothing is loaded.
    std::string SubtitleText() const;
    // Whether the file loaded has a subtitle track to show; false while nothing is loaded.
    bool HasSubtitles() const;

    // Milliseconds; 0 unless Playing, Paused or End.
    int Position() const;
    // Milliseconds; 0 unless Ready, Playing, Paused, End or Stopped.
    int Duration() const;
    int VideoWidth() const;
    int VideoHeight() const;
    VideoState State() const { return m_state; }
    // The file loaded now has shown its first frame (onFirstFrameReady came or is due).
    bool FirstFrameShown() const { return m_firstFrameSent && m_state != VideoState::NotReady; }
    // Whether the player has its backend (from the first Load on).
    bool IsInitialised() const { return m_backend != nullptr; }
    VideoOutput Output() const { return m_output; }
    // The head-turned sound of the file loaded now, while it plays so; none otherwise.
    const FilmSpatialSound* SpatialSound() const { return m_sound.get(); }
    // Texture output: the texture the frames are drawn into; none before the first frame.
    const std::shared_ptr<Texture2D>& FrameTexture() const { return m_texture; }

    // OpenGL output, for the window runtime's renderer: on the main thread with its OpenGL
    // context current (the same context every call), renders the newest frame into `target` (a
    // framebuffer object of that context), without waiting for vertical sync or the film's clock.
    // Call it once per drawn frame while a file is loaded: the first call sets up the renderer
    // with target.getProcAddress, and a file loaded before that waits for it (a file never
    // rendered ends as failed with TimedOut). Returns false when there was no new frame (the
    // framebuffer keeps the previous one) or the output is not OpenGL. A frame rendered while
    // playing counts for onFirstFrameReady, delivered by the next Poll. Poll counts a picture
    // change (PictureChanges) only while a frame waits to be rendered or the film's size or state
    // changed, so a window that draws only what changed draws nothing for a paused film.
    bool RenderToFramebuffer(const GlFramebuffer& target);

    void Poll() override;

protected:
    void OnDestroy() override;

private:
    void Deliver(const VideoEvent& event);
    void DrawFrame();
    void FrameShown();
    void PaceToWallTime();
    void NoteGpuPicture();
    void Detach();
    void StartSpatialSound(const std::string& url, FilmSoundTrack sound);
    void StopSpatialSound();
    void FollowSpatialSound();
    void SetSoundTrack(bool on);

    std::unique_ptr<VideoBackend> m_backend;
    VideoOutput m_output = VideoOutput::None;
    std::shared_ptr<Texture2D> m_texture;
    std::unique_ptr<FilmSpatialSound> m_sound;
    // The backend's own track is off (our sound plays it, or is about to).
    bool m_trackOff = false;
    VideoState m_state = VideoState::NotReady;
    double m_speed = 1;
    // Bumped by every Load and Unload: events collected for an older file are dropped.
    unsigned m_generation = 0;
    bool m_firstFrameSent = false;
    // RenderToFramebuffer rendered since the last Poll.
    bool m_frameRendered = false;
    // OpenGL output: the film's width, height and state at the last Poll.
    std::array<int, 3> m_gpuShown{};
    // A file is being opened: Load succeeded, neither ready nor failed yet.
    bool m_opening = false;
    bool m_pumping = false;
};

}  // namespace Quenby::Platform
