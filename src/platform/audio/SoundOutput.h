#pragma once
// The contract of a device that plays two-channel sound by pulling blocks from its source on a
// thread of its own (SDL audio in the window, a keeping sink in tests and benchmarks).
//
// Threads: Start and the destructor on the owner's thread; the pull runs on the device's thread,
// from Start until the destructor returns, never afterwards.

#include <cstddef>
#include <functional>
#include <string>

namespace Quenby::Platform {

class SoundOutput {
public:
    // Fills `stereo` with `frames` interleaved frames (left, right) and returns how many of them,
    // from the first on, are the film's sound; the rest is silence (nothing to play now).
    using Pull = std::function<std::size_t(float* stereo, std::size_t frames)>;

    virtual ~SoundOutput() = default;

    // Starts pulling 32-bit float frames at `sampleRate`. Returns an empty text, or why no sound
    // plays (no device); then the pull is never called.
    virtual std::string Start(int sampleRate, Pull pull) = 0;
    // Frames between a pull and the ear: the device's buffer (0 before Start).
    virtual int LatencyFrames() const = 0;
};

}  // namespace Quenby::Platform
