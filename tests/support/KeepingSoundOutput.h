#pragma once
// A sound output that needs no device: a thread of its own pulls a block every 10 ms of wall time,
// as a device does, and keeps the film's sound it is given in a KeptSound the test holds (which
// outlives the output, owned by the film's sound).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SoundOutput.h"

namespace Quenby::Testing {

struct KeptSound {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<float> stereo;  // interleaved left, right: the film's sound only, silence left out
    std::size_t pulls = 0;
    int starts = 0;
    // What Start answers (empty: it starts).
    std::string refusal;

    std::size_t Frames() {
        std::lock_guard lock(mutex);
        return stereo.size() / 2;
    }
    std::size_t Pulls() {
        std::lock_guard lock(mutex);
        return pulls;
    }
    // Waits, up to `limit`, until `done` holds (called under the lock); returns whether it did.
    template <class Done>
    bool WaitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, done);
    }
    bool WaitForFrames(std::size_t frames) {
        return WaitUntil([&] { return stereo.size() / 2 >= frames; });
    }
    bool WaitForPulls(std::size_t count) {
        return WaitUntil([&] { return pulls >= count; });
    }
    // Frames [from, from + count) of the kept sound.
    std::vector<float> Slice(std::size_t from, std::size_t count) {
        std::lock_guard lock(mutex);
        const std::size_t end = std::min(stereo.size(), 2 * (from + count));
        const std::size_t begin = std::min(end, 2 * from);
        return {stereo.begin() + std::ptrdiff_t(begin), stereo.begin() + std::ptrdiff_t(end)};
    }
};

class KeepingSoundOutput : public Platform::SoundOutput {
public:
    static constexpr std::size_t kBlock = 480;

    explicit KeepingSoundOutput(std::shared_ptr<KeptSound> kept) : m_kept(std::move(kept)) {}
    ~KeepingSoundOutput() override {
        {
            std::lock_guard lock(m_kept->mutex);
            m_stopping = true;
        }
        m_kept->changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    std::string Start(int sampleRate, Pull pull) override {
        {
            std::lock_guard lock(m_kept->mutex);
            ++m_kept->starts;
            if (!m_kept->refusal.empty()) return m_kept->refusal;
        }
        const auto period = std::chrono::microseconds(std::int64_t(kBlock) * 1000000 / sampleRate);
        m_thread = std::thread([this, pull = std::move(pull), period] {
            std::vector<float> block(2 * kBlock);
            auto next = std::chrono::steady_clock::now();
            std::unique_lock lock(m_kept->mutex);
            while (!m_stopping) {
                lock.unlock();
                const std::size_t sound = pull(block.data(), kBlock);
                lock.lock();
                m_kept->stereo.insert(m_kept->stereo.end(), block.begin(), block.begin() + std::ptrdiff_t(2 * sound));
                ++m_kept->pulls;
                m_kept->changed.notify_all();
                next += period;
                m_kept->changed.wait_until(lock, next, [&] { return m_stopping; });
            }
        });
        return {};
    }
    int LatencyFrames() const override { return int(kBlock); }

private:
    std::shared_ptr<KeptSound> m_kept;
    bool m_stopping = false;  // under m_kept->mutex
    std::thread m_thread;
};

}  // namespace Quenby::Testing
