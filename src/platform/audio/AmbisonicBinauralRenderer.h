#pragma once
// Renders a first-order ambisonic sound field (AmbiX: channels W, Y, Z, X with SN3D
// normalisation, interleaved) to two ears for a listener whose head turns.
//
// Each block: rotate the field into the head's frame, decode it to virtual speakers spread evenly
// around the head, and convolve each speaker with the head-related impulse responses of its
// direction. Decoding and convolution are linear and the speakers fixed, so the decoder is folded
// into one pair of filters per ambisonic channel when the renderer is made: a block costs
// 4 x 2 convolutions whatever the number of speakers. Filtering is in the time domain, so the
// renderer adds no delay of its own; the head-to-sound delay is the block size.
//
// Threads: SetHeadOrientation may be called from any thread (the frame loop) while Render runs on
// the audio thread; Render uses the latest orientation at the start of each block.

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/audio/HrirSet.h"

namespace Quenby::Platform {

class AmbisonicBinauralRenderer {
public:
    static constexpr int kInputChannels = 4;

    // The virtual speakers are the directions of `hrirs`. Throws std::invalid_argument for an
    // empty set, responses of different or zero lengths, or a rate below 1.
    explicit AmbisonicBinauralRenderer(const HrirSet& hrirs);

    int SampleRate() const { return m_sampleRate; }

    // The directions of the virtual speakers, evenly spread: the corners of a cube and the
    // centres of its faces. Loaders of responses ask for these.
    static const std::vector<std::array<float, 3>>& SpeakerDirections();

    // The head's orientation in degrees: yaw turns to the left, pitch looks up, roll lifts the
    // left ear (rotations about z, y and x of the field's frame, applied yaw first).
    void SetHeadOrientation(float yawDegrees, float pitchDegrees, float rollDegrees);

    // Reads `frames` frames of four interleaved channels and writes as many frames of two
    // interleaved channels (left, right). Keeps the tail of each block for the next one.
    void Render(const float* ambix, std::size_t frames, float* stereo);

    // Forgets the history (after a seek), so the old sound does not ring into the new, and takes
    // the head's orientation as it is now without gliding to it.
    void Reset();

private:
    using Matrix3 = std::array<std::array<float, 3>, 3>;
    Matrix3 WorldToHead() const;
    void Rotate(const float* ambix, std::size_t frames, const Matrix3& to);

    int m_sampleRate;
    std::size_t m_length;
    // m_filters[ear][channel]: the decoder folded into the responses, channel in W, Y, Z, X order.
    std::array<std::array<std::vector<float>, kInputChannels>, 2> m_filters;
    // The last m_length - 1 rotated input frames per channel, then the current block.
    std::array<std::vector<float>, kInputChannels> m_history;
    std::array<std::vector<float>, kInputChannels> m_work;
    std::array<std::vector<float>, 2> m_ears;
    Matrix3 m_lastRotation;  // the rotation at the end of the last block, glided from
    std::atomic<float> m_yaw{0}, m_pitch{0}, m_roll{0};
};

}  // namespace Quenby::Platform
