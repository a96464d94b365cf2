#pragma once
// A SoundOutput on an SDL audio device of its own: two channels of 32-bit floats at the rate asked
// for, in buffers of kBufferFrames (about 10 ms at 48 kHz), so that a turn of the head is heard soon.
//
// Threads: Start and the destructor on one thread; SDL's audio thread runs the pull. Start fails,
// saying so, when SDL has no audio device; the film then keeps its own track.

#include <atomic>
#include <cstdint>

#include "platform/audio/SoundOutput.h"

namespace Quenby::Platform {

class SdlSoundOutput : public SoundOutput {
public:
    static constexpr int kBufferFrames = 512;

    SdlSoundOutput() = default;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;
    ~SdlSoundOutput() override;

    std::string Start(int sampleRate, Pull pull) override;
    int LatencyFrames() const override { return m_latency; }

private:
    static void Callback(void* self, std::uint8_t* stream, int length);

    Pull m_pull;
    std::uint32_t m_device = 0;
    bool m_initialised = false;
    std::atomic<int> m_latency{0};
};

}  // namespace Quenby::Platform
