#pragma once
// A scripted video backend: the test says when the file opens, when frames show, where playback
// is, when it ends or fails; the backend records every call it gets. InstallFakeVideo makes the
// engine's players use it and hands the test each backend made.

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/video/VideoBackend.h"

namespace Quenby::Testing {

class FakeVideoBackend : public Platform::VideoBackend {
public:
    // "Load URL", "Play", "Pause", "Stop", "Unload", "SeekTo MS", "SoundTrack on|off", in order.
    std::vector<std::string> calls;
    int position = 0, duration = 0, width = 0, height = 0;
    double speed = 1;
    // Load answers this (empty: accepted).
    std::string refusal;
    // The subtitle cue due now, and the files added ("AddSubtitles URL" is also a call).
    std::string subtitleText;
    bool hasSubtitles = false;

    // Scripted events, delivered by the player's next Poll.
    void Open(int durationMs, int videoWidth = 1920, int videoHeight = 1080) {
        duration = durationMs;
        width = videoWidth;
        height = videoHeight;
        m_events.emplace_back(Platform::VideoEvent::Kind::Loaded);
    }
    void ShowFrame() { m_events.emplace_back(Platform::VideoEvent::Kind::FrameShown); }
    void ReachEnd(int at) {
        position = at;
        m_events.emplace_back(Platform::VideoEvent::Kind::Ended);
    }
    void Fail(int code, int extra) { m_events.emplace_back(Platform::VideoEvent::Kind::Failed, code, extra); }

    Platform::VideoOutput Output() const override { return Platform::VideoOutput::None; }
    std::string Load(const std::string& url) override {
        calls.push_back("Load " + url);
        return refusal;
    }
    void Play() override { calls.push_back("Play"); }
    void Pause() override { calls.push_back("Pause"); }
    void Stop() override { calls.push_back("Stop"); }
    void Unload() override {
        calls.push_back("Unload");
        m_events.clear();
    }
    void SeekTo(int milliseconds) override {
        calls.push_back("SeekTo " + std::to_string(milliseconds));
        position = milliseconds;
    }
    void SetSoundTrack(bool on) override { calls.push_back(on ? "SoundTrack on" : "SoundTrack off"); }
    void SetSpeed(double rate) override { speed = rate; }
    int PositionMs() const override { return position; }
    int DurationMs() const override { return duration; }
    int VideoWidth() const override { return width; }
    int VideoHeight() const override { return height; }
    void AddSubtitles(const std::string& url) override { calls.push_back("AddSubtitles " + url); }
    std::string SubtitleText() const override { return subtitleText; }
    bool HasSubtitles() const override { return hasSubtitles; }
    std::vector<Platform::VideoEvent> TakeEvents() override { return std::exchange(m_events, {}); }
    bool DrawFrame(Platform::Texture2D&) override { return false; }
    bool RenderToFramebuffer(const Platform::GlFramebuffer&) override { return false; }
    bool FrameWaiting() const override { return false; }
    bool PlaysInWallTime() const override { return false; }
    void WaitUntil(std::chrono::steady_clock::time_point) override {}

private:
    std::vector<Platform::VideoEvent> m_events;
};

// The engine's players get fake backends; `*made` points at the last one made.
inline void InstallFakeVideo(Platform::Engine& engine, FakeVideoBackend** made) {
    engine.SetVideoBackendFactory([made] {
        auto backend = std::make_unique<FakeVideoBackend>();
        *made = backend.get();
        return backend;
    });
}

}  // namespace Quenby::Testing
