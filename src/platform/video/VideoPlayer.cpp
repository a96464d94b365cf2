#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/audio/FilmSpatialSound.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PictureChanges.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace Quenby::Platform {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool Seekable(VideoState state) {
    return state == VideoState::Ready || state == VideoState::Playing || state == VideoState::Paused;
}

// The frame texture's size: the film's, scaled down to fit kMaxTextureSide.
std::pair<int, int> TextureSize(int width, int height) {
    int side = std::max(width, height);
    if (side <= VideoPlayer::kMaxTextureSide) return {width, height};
    double scale = double(VideoPlayer::kMaxTextureSide) / side;
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { Detach(); }

void VideoPlayer::OnDestroy() {
    Detach();
    m_sound.reset();
    m_backend.reset();
}

void VideoPlayer::Detach() {
    if (m_pumping && Engine::Exists()) Engine::Instance().RemoveFramePump(*this);
    m_pumping = false;
}

std::string VideoPlayer::Load(const std::string& url, FilmSoundTrack sound) {
    if (!StartsWith(url, "https://") && !StartsWith(url, "file://"))
        return "VideoPlayer: refused \"" + url + "\": only https:// and file:// addresses play";
    if (!m_backend) {
        const VideoBackendFactory& factory = GetEngine().GetVideoBackendFactory();
        if (!factory) return "VideoPlayer: no video backend in this run, cannot load " + url;
        try {
            m_backend = factory();
        } catch (const std::exception& e) {
            return std::string(e.what()) + ", cannot load " + url;
        }
        if (!m_backend) return "VideoPlayer: the video backend could not start, cannot load " + url;
        m_output = m_backend->Output();
        GetEngine().AddFramePump(*this);
        m_pumping = true;
    } else if (m_state != VideoState::NotReady) {
        Unload();
    }
    ++m_generation;
    m_firstFrameSent = false;
    m_state = VideoState::NotReady;
    StartSpatialSound(url, sound);
    std::string refused = m_backend->Load(url);
    m_opening = refused.empty();
    if (!m_opening) StopSpatialSound();
    return refused;
}

std::string VideoPlayer::AddSubtitles(const std::string& url) {
    if (!StartsWith(url, "https://") && !StartsWith(url, "file://"))
        return "VideoPlayer: refused the subtitles \"" + url + "\": only https:// and file:// addresses are read";
    if (!m_backend || (!m_opening && m_state == VideoState::NotReady))
        return "VideoPlayer: no film to add the subtitles " + url + " to";
    m_backend->AddSubtitles(url);
    return {};
}

std::string VideoPlayer::SubtitleText() const {
    return m_backend && m_state != VideoState::NotReady ? m_backend->SubtitleText() : std::string();
}

bool VideoPlayer::HasSubtitles() const {
    return m_backend && m_state != VideoState::NotReady && m_backend->HasSubtitles();
}

void VideoPlayer::StartSpatialSound(const std::string& url, FilmSoundTrack sound) {
    StopSpatialSound();
    const FilmSoundFactory& factory = GetEngine().GetFilmSoundFactory();
    if (sound == FilmSoundTrack::AsIs || !factory) return;
    try {
        m_sound = factory();
    } catch (const std::exception& e) {
        Log::Line(std::string("VideoPlayer: no head-turned sound for ") + url + ": " + e.what());
        return;
    }
    if (!m_sound) return;
    m_sound->Open(url, sound == FilmSoundTrack::AmbisonicIfMarked);
    // A track the catalog calls ambisonic is ours from the start; a file's own mark is known
    // once the track is open.
    if (sound == FilmSoundTrack::Ambisonic) SetSoundTrack(false);
}

void VideoPlayer::StopSpatialSound() {
    m_sound.reset();
    SetSoundTrack(true);
}

void VideoPlayer::SetSoundTrack(bool on) {
    if (on != m_trackOff) return;
    m_backend->SetSoundTrack(on);
    m_trackOff = !on;
}

// Each frame: the backend's track goes off once our sound plays (or back on when it cannot), and
// the sound follows the film's position.
void VideoPlayer::FollowSpatialSound() {
    if (!m_sound) return;
    m_sound->Follow(Position(), m_state == VideoState::Playing && m_firstFrameSent);
    switch (m_sound->GetStatus()) {
        case FilmSpatialSound::Status::Opening:
            break;
        case FilmSpatialSound::Status::Refused:
            Log::Line("VideoPlayer: the film's sound plays as it is: " + m_sound->Refusal());
            StopSpatialSound();
            break;
        case FilmSpatialSound::Status::Playing:
            SetSoundTrack(false);
            break;
    }
}

void VideoPlayer::Play() {
    if (!m_backend) return;
    if (m_state == VideoState::Ready || m_state == VideoState::Paused || m_state == VideoState::Stopped) {
        m_backend->Play();
        m_state = VideoState::Playing;
    }
}

void VideoPlayer::Pause() {
    if (!m_backend || m_state != VideoState::Playing) return;
    m_backend->Pause();
    m_state = VideoState::Paused;
}

void VideoPlayer::Stop() {
    if (!m_backend) return;
    if (m_state == VideoState::Ready || m_state == VideoState::Playing || m_state == VideoState::Paused ||
        m_state == VideoState::End) {
        m_backend->Stop();
        if (m_sound) m_sound->SeekTo(0);
        m_state = VideoState::Stopped;
    }
}

void VideoPlayer::Unload() {
    if (!m_backend) return;
    m_backend->Unload();
    StopSpatialSound();
    ++m_generation;
    m_state = VideoState::NotReady;
    m_opening = false;
}

void VideoPlayer::SeekTo(int milliseconds) {
    if (!m_backend || !Seekable(m_state)) return;
    m_backend->SeekTo(std::max(0, milliseconds));
    if (m_sound) m_sound->SeekTo(std::max(0, milliseconds));
}

void VideoPlayer::SetSpeed(double rate) {
    if (!m_backend || !std::isfinite(rate)) return;
    rate = std::clamp(rate, 0.5, 2.0);
    if (rate == m_speed) return;
    m_speed = rate;
    m_backend->SetSpeed(rate);
}

void VideoPlayer::SeekToFraction(float fraction) {
    int duration = Duration();
    if (duration <= 0 || !std::isfinite(fraction)) return;
    SeekTo(int(std::lround(std::clamp(fraction, 0.0f, 1.0f) * double(duration))));
}

int VideoPlayer::Position() const {
    bool known = m_state == VideoState::Playing || m_state == VideoState::Paused || m_state == VideoState::End;
    return m_backend && known ? m_backend->PositionMs() : 0;
}

int VideoPlayer::Duration() const {
    bool known = Seekable(m_state) || m_state == VideoState::End || m_state == VideoState::Stopped;
    return m_backend && known ? m_backend->DurationMs() : 0;
}

int VideoPlayer::VideoWidth() const { return m_backend ? m_backend->VideoWidth() : 0; }
int VideoPlayer::VideoHeight() const { return m_backend ? m_backend->VideoHeight() : 0; }

bool VideoPlayer::RenderToFramebuffer(const GlFramebuffer& target) {
    if (!m_backend || m_output != VideoOutput::OpenGL) return false;
    if (!m_backend->RenderToFramebuffer(target)) return false;
    m_frameRendered = true;
    return true;
}

void VideoPlayer::Poll() {
    if (!m_backend) return;
    // The head turns the sound before any wait for the film's clock.
    if (m_sound)
        if (Camera* camera = Camera::Drawn()) m_sound->SetHeadRotation(camera->GetTransform().Rotation());
    if (m_backend->PlaysInWallTime() && (m_opening || m_state == VideoState::Playing)) PaceToWallTime();
    unsigned generation = m_generation;
    for (const VideoEvent& event : m_backend->TakeEvents()) {
        // A receiver may have unloaded or loaded another file, or destroyed this player.
        if (generation != m_generation || !m_backend) return;
        Deliver(event);
    }
    if (generation != m_generation || !m_backend) return;
    if (m_output == VideoOutput::OpenGL && Enabled()) NoteGpuPicture();
    if (m_output == VideoOutput::Texture) DrawFrame();
    if (std::exchange(m_frameRendered, false)) FrameShown();
    FollowSpatialSound();
}

void VideoPlayer::NoteGpuPicture() {
    // The window takes a film's frame only when its picture changed: a new frame, the first
    // render, a new size or state. A paused film costs the window nothing.
    const std::array shown{m_backend->VideoWidth(), m_backend->VideoHeight(), static_cast<int>(m_state)};
    if (m_backend->FrameWaiting() || shown != m_gpuShown) PictureChanges::Note();
    m_gpuShown = shown;
}

void VideoPlayer::PaceToWallTime() {
    Engine& engine = GetEngine();
    auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(engine.DeltaTime()));
    m_backend->WaitUntil(engine.FrameStartTime() + frame);
}

void VideoPlayer::Deliver(const VideoEvent& event) {
    switch (event.kind) {
        case VideoEvent::Kind::Loaded:
            if (m_state != VideoState::NotReady) return;
            m_opening = false;
            m_state = VideoState::Ready;
            if (onReady) onReady();
            break;
        case VideoEvent::Kind::FrameShown:
            // Without output the backend's word is the frame; with texture output the drawing is.
            if (m_output == VideoOutput::None) FrameShown();
            break;
        case VideoEvent::Kind::Ended:
            if (m_state == VideoState::NotReady || m_state == VideoState::Error) return;
            m_state = VideoState::End;
            if (onEnd) onEnd();
            break;
        case VideoEvent::Kind::Failed:
            m_opening = false;
            m_state = VideoState::Error;
            if (!event.detail.empty()) Log::Line("VideoPlayer: " + event.detail);
            if (onError) onError(event.code, event.extra);
            break;
    }
}

void VideoPlayer::DrawFrame() {
    int width = m_backend->VideoWidth(), height = m_backend->VideoHeight();
    if (width <= 0 || height <= 0 || m_state == VideoState::NotReady) return;
    auto [w, h] = TextureSize(width, height);
    if (!m_texture || m_texture->Width() != w || m_texture->Height() != h) {
        m_texture = std::make_shared<Texture2D>(w, h);
        for (const auto& material : targetMaterials)
            if (material) material->mainTexture = m_texture;
    }
    if (m_backend->DrawFrame(*m_texture)) FrameShown();
}

void VideoPlayer::FrameShown() {
    if (m_state != VideoState::Playing || m_firstFrameSent) return;
    m_firstFrameSent = true;
    if (onFirstFrameReady) onFirstFrameReady();
}

}  // namespace Quenby::Platform
