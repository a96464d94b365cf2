#pragma once
// A film's first-order ambisonic sound played by us instead of by the video decoder: its track
// decoded on a thread of its own, rendered to two ears turned by the head (AmbisonicBinauralRenderer),
// played through a SoundOutput, and kept in step with the film, whose clock leads: the player tells
// it every frame where the film is and whether it runs.
//
// Threads: every member on the main thread. The decoding thread opens the track and keeps up to
// kBufferMs of decoded sound ahead; Follow starts the output once the track is open; the output's
// thread renders from the decoded sound.
// Ownership: owns its track, its output and its threads; the destructor stops the output and the
// decoding (a blocked network read is cancelled), then returns.
// Sync: the sound heard (the next frame rendered less the output's latency) is compared with the
// film's position at each new video frame; a difference of more than kResyncMs is made up at once
// (frames skipped, or silence held), a smaller one once its running average exceeds kDriftMs.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AmbisonicBinauralRenderer.h"
#include "platform/audio/AmbisonicTrack.h"
#include "platform/audio/HrirSet.h"
#include "platform/audio/SoundOutput.h"
#include "platform/core/Math.h"

namespace Quenby::Platform {

class FilmSpatialSound {
public:
    // The rate of the sound rendered; head-related responses are to be at it.
    static constexpr int kSampleRate = 48000;
    static constexpr int kBufferMs = 500;
    static constexpr int kResyncMs = 200;
    static constexpr int kDriftMs = 25;

    enum class Status {
        Opening,  // the track and the output are being opened
        Playing,  // the track is ambisonic and the output pulls: the film's own track is not needed
        Refused,  // the track cannot be played so, or no output (Refusal says why)
    };

    // Throws std::invalid_argument for unusable responses (see AmbisonicBinauralRenderer).
    FilmSpatialSound(std::unique_ptr<AmbisonicTrack> track, std::unique_ptr<SoundOutput> output, const HrirSet& hrirs);
    FilmSpatialSound(const FilmSpatialSound&) = delete;
    FilmSpatialSound& operator=(const FilmSpatialSound&) = delete;
    ~FilmSpatialSound();

    // Starts opening the sound of `url` (once per object); `markedOnly` as AmbisonicTrack::Open.
    void Open(const std::string& url, bool markedOnly);
    Status GetStatus() const { return m_status; }
    std::string Refusal() const;

    // Every frame: the film's position, and whether it runs (playing and showing frames). While
    // it does not run, nothing is rendered. The first call after the track opened starts the output.
    void Follow(int filmMs, bool running);
    // The film jumped to `milliseconds`: the sound goes on from there, forgetting the old sound.
    void SeekTo(int milliseconds);
    // The head's orientation in the film sphere's frame (x right, y up, z forward).
    void SetHeadRotation(Quat rotation);

    // Where the sound heard now is in the film, and its last measured lead over the film's picture
    // (tests and benchmarks).
    int HeardMs() const;
    int LeadMs() const { return m_leadMs; }
    int LatencyFrames() const { return m_output->LatencyFrames(); }

private:
    using Clock = std::chrono::steady_clock;
    static std::int64_t FramesOf(double milliseconds);

    void Decode(std::string url, bool markedOnly);
    void Refuse(const std::string& why);
    std::size_t Pull(float* stereo, std::size_t frames);
    // Frames the sound heard now is ahead of `filmFrame` (negative: behind).
    std::int64_t Lead(std::int64_t filmFrame, Clock::time_point now) const;

    std::unique_ptr<AmbisonicTrack> m_track;
    std::unique_ptr<SoundOutput> m_output;
    AmbisonicBinauralRenderer m_renderer;
    std::atomic<Status> m_status{Status::Opening};
    std::atomic<bool> m_trackOpen{false};
    std::string m_url;
    std::string m_refusal;  // under m_mutex
    std::thread m_decoder;

    // Decoded frames ahead of the output, and where they are in the film; under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<float> m_ring;
    std::size_t m_ringHead = 0, m_ringFrames = 0;
    std::int64_t m_nextFrame = 0;    // the film's frame the output renders next
    Clock::time_point m_lastPull{};  // when the output last took frames
    unsigned m_generation = 0;       // bumped by each seek: decoded blocks of an older one are dropped
    bool m_seekPending = false;
    int m_seekMs = 0;
    bool m_resetPending = false;  // the renderer forgets its history at the next pull
    bool m_stopping = false;
    // Frames the output is to skip (positive) or hold silent (negative) to meet the film.
    std::int64_t m_correction = 0;

    std::atomic<bool> m_running{false};
    // Main thread: the film's last position, whether it ran, the running average of the lead.
    int m_filmMs = -1;
    bool m_wasRunning = false;
    double m_averageLead = 0;
    std::atomic<int> m_leadMs{0};
    // Output thread only.
    std::vector<float> m_block;
};

}  // namespace Quenby::Platform
