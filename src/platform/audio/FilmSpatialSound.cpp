#include "platform/audio/FilmSpatialSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Log.h"

namespace Quenby::Platform {
namespace {

constexpr int kRate = FilmSpatialSound::kSampleRate;
constexpr std::size_t kChannels = AmbisonicTrack::kChannels;
// Frames decoded per read: small, so a seek is answered soon.
constexpr std::size_t kDecodeBlock = 960;
constexpr std::size_t kRingFrames = std::size_t(kRate) * FilmSpatialSound::kBufferMs / 1000;
// How much of each new lead moves the running average: a few video frames' worth.
constexpr double kLeadWeight = 0.1;

float Degrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }

// A direction of the engine's frame (x right, y up, z forward) in the sound field's (x front,
// y left, z up).
Vec3 FieldOf(Vec3 v) { return {v.z, -v.x, v.y}; }

}  // namespace

FilmSpatialSound::FilmSpatialSound(std::unique_ptr<AmbisonicTrack> track, std::unique_ptr<SoundOutput> output,
                                   const HrirSet& hrirs)
    : m_track(std::move(track)), m_output(std::move(output)), m_renderer(hrirs), m_ring(kRingFrames * kChannels) {
    if (m_renderer.SampleRate() != kRate)
        throw std::invalid_argument("FilmSpatialSound: head-related responses at " +
                                    std::to_string(m_renderer.SampleRate()) + " Hz, expected " + std::to_string(kRate));
}

FilmSpatialSound::~FilmSpatialSound() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_track->Cancel();
    if (m_decoder.joinable()) m_decoder.join();
    // The output stops pulling before the ring and the renderer go.
    m_output.reset();
}

std::int64_t FilmSpatialSound::FramesOf(double milliseconds) {
    return static_cast<std::int64_t>(std::llround(milliseconds * kRate / 1000.0));
}

void FilmSpatialSound::Open(const std::string& url, bool markedOnly) {
    if (m_decoder.joinable()) return;
    m_url = url;
    m_decoder = std::thread([this, url, markedOnly] { Decode(url, markedOnly); });
}

std::string FilmSpatialSound::Refusal() const {
    std::lock_guard lock(m_mutex);
    return m_refusal;
}

void FilmSpatialSound::Refuse(const std::string& why) {
    {
        std::lock_guard lock(m_mutex);
        m_refusal = why;
    }
    m_status = Status::Refused;
}

void FilmSpatialSound::Decode(std::string url, bool markedOnly) {
    if (std::string refused = m_track->Open(url, kRate, markedOnly); !refused.empty()) return Refuse(refused);
    m_trackOpen = true;

    std::vector<float> block(kDecodeBlock * kChannels);
    bool ended = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] {
            return m_stopping || m_seekPending || (!ended && kRingFrames - m_ringFrames >= kDecodeBlock);
        });
        if (m_stopping) return;
        if (m_seekPending) {
            m_seekPending = false;
            const int to = m_seekMs;
            lock.unlock();
            m_track->Seek(to);
            lock.lock();
            ended = false;
            continue;
        }
        const unsigned generation = m_generation;
        lock.unlock();
        const std::size_t got = m_track->Read(block.data(), kDecodeBlock);
        lock.lock();
        // A seek while reading: the block belongs to the old place.
        if (generation != m_generation) continue;
        if (got == 0) {
            ended = true;
            continue;
        }
        for (std::size_t f = 0; f < got; ++f) {
            const std::size_t slot = (m_ringHead + m_ringFrames + f) % kRingFrames;
            std::copy_n(block.data() + f * kChannels, kChannels, m_ring.data() + slot * kChannels);
        }
        m_ringFrames += got;
    }
}

std::size_t FilmSpatialSound::Pull(float* stereo, std::size_t frames) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    if (!m_running) return 0;
    std::size_t held = 0, taken = 0;
    bool reset = false;
    m_block.resize(frames * kChannels);
    {
        std::lock_guard lock(m_mutex);
        reset = std::exchange(m_resetPending, false);
        if (m_correction > 0) {
            const std::size_t skip = std::min<std::size_t>(std::size_t(m_correction), m_ringFrames);
            m_ringHead = (m_ringHead + skip) % kRingFrames;
            m_ringFrames -= skip;
            m_nextFrame += std::int64_t(skip);
            m_correction -= std::int64_t(skip);
        } else if (m_correction < 0) {
            held = std::min<std::size_t>(std::size_t(-m_correction), frames);
            m_correction += std::int64_t(held);
        }
        taken = std::min(frames - held, m_ringFrames);
        for (std::size_t f = 0; f < taken; ++f)
            std::copy_n(m_ring.data() + ((m_ringHead + f) % kRingFrames) * kChannels, kChannels,
                        m_block.data() + f * kChannels);
        m_ringHead = (m_ringHead + taken) % kRingFrames;
        m_ringFrames -= taken;
        m_nextFrame += std::int64_t(taken);
        m_lastPull = Clock::now();
    }
    m_wake.notify_all();
    if (reset) m_renderer.Reset();
    if (taken == 0) return 0;
    m_renderer.Render(m_block.data(), taken, stereo + 2 * held);
    return held + taken;
}

std::int64_t FilmSpatialSound::Lead(std::int64_t filmFrame, Clock::time_point now) const {
    std::lock_guard lock(m_mutex);
    // Until the output pulls again, the sound heard moves on with the clock.
    const auto since = m_lastPull == Clock::time_point{} ? Clock::duration{} : now - m_lastPull;
    const std::int64_t heard = m_nextFrame - m_output->LatencyFrames() +
                               FramesOf(std::chrono::duration<double, std::milli>(since).count()) + m_correction;
    return heard - filmFrame;
}

void FilmSpatialSound::Follow(int filmMs, bool running) {
    // The output starts here, on the owner's thread, once the track is known to be ambisonic.
    if (m_status == Status::Opening && m_trackOpen) {
        const std::string silent =
            m_output->Start(kRate, [this](float* stereo, std::size_t frames) { return Pull(stereo, frames); });
        if (silent.empty()) {
            m_status = Status::Playing;
            const int buffer = m_output->LatencyFrames();
            Log::Line("FilmSpatialSound: the sound of " + m_url +
                      " plays turned by the head; the output's buffer holds " + std::to_string(buffer) + " frames (" +
                      std::to_string(buffer * 1000 / kRate) + " ms)");
        } else {
            Refuse(silent);
        }
    }
    if (m_status != Status::Playing) return;
    const Clock::time_point now = Clock::now();
    if (running && !m_wasRunning) {
        // Starting: the sound begins where the film is, the output's buffer ahead of it.
        std::lock_guard lock(m_mutex);
        m_correction = FramesOf(filmMs) + m_output->LatencyFrames() - m_nextFrame;
        m_lastPull = {};
        m_averageLead = 0;
        m_filmMs = filmMs;
    }
    m_wasRunning = running;
    m_running = running;
    // The film's position changes with each frame it shows; in between it says nothing new.
    if (!running || filmMs == m_filmMs) return;
    m_filmMs = filmMs;
    const std::int64_t lead = Lead(FramesOf(filmMs), now);
    m_leadMs = static_cast<int>(lead * 1000 / kRate);
    m_averageLead += kLeadWeight * (double(lead) - m_averageLead);
    const bool far = std::abs(lead) > FramesOf(kResyncMs);
    if (!far && std::abs(m_averageLead) <= double(FramesOf(kDriftMs))) return;
    const std::int64_t by = far ? lead : std::int64_t(m_averageLead);
    {
        std::lock_guard lock(m_mutex);
        m_correction -= by;
    }
    m_averageLead = 0;
}

void FilmSpatialSound::SeekTo(int milliseconds) {
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_seekPending = true;
        m_seekMs = std::max(0, milliseconds);
        m_ringHead = m_ringFrames = 0;
        m_nextFrame = FramesOf(m_seekMs);
        m_correction = 0;
        m_resetPending = true;
    }
    m_wake.notify_all();
    // The film shows its new place in a moment; the running average starts again there.
    m_averageLead = 0;
    m_filmMs = -1;
}

void FilmSpatialSound::SetHeadRotation(Quat rotation) {
    // The head's forward, left and up in the field's frame give yaw, pitch and roll of
    // R = Rz(yaw) Ry(-pitch) Rx(roll), whose columns they are.
    const Vec3 forward = FieldOf(rotation * Vec3{0, 0, 1});
    const Vec3 left = FieldOf(rotation * Vec3{-1, 0, 0});
    const Vec3 up = FieldOf(rotation * Vec3{0, 1, 0});
    const float yaw = Degrees(std::atan2(forward.y, forward.x));
    const float pitch = Degrees(std::asin(std::clamp(forward.z, -1.0f, 1.0f)));
    const float roll = Degrees(std::atan2(left.z, up.z));
    m_renderer.SetHeadOrientation(yaw, pitch, roll);
}

int FilmSpatialSound::HeardMs() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>((m_nextFrame - m_output->LatencyFrames()) * 1000 / kRate);
}

}  // namespace Quenby::Platform
