#include "platform/audio/AmbisonicBinauralRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Quenby::Platform {
namespace {

using Matrix3 = std::array<std::array<float, 3>, 3>;

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r][c] += a[r][k] * b[k][c];
    return m;
}

// Rotation by `radians` about axis `axis` (0 = x, 1 = y, 2 = z), counter-clockwise seen from the
// axis's tip.
Matrix3 AxisRotation(int axis, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    Matrix3 m{};
    m[axis][axis] = 1;
    m[i][i] = c;
    m[i][j] = -s;
    m[j][i] = s;
    m[j][j] = c;
    return m;
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// The first-order weight of a max-rE decoder: narrows each speaker's lobe so a source sounds
// focused rather than spread over half the sphere.
constexpr float kFirstOrderWeight = 0.577350f;

}  // namespace

const std::vector<std::array<float, 3>>& AmbisonicBinauralRenderer::SpeakerDirections() {
    static const std::vector<std::array<float, 3>> directions = [] {
        const float k = 1.0f / std::sqrt(3.0f);
        std::vector<std::array<float, 3>> d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (float x : {k, -k})
            for (float y : {k, -k})
                for (float z : {k, -k}) d.push_back({x, y, z});
        return d;
    }();
    return directions;
}

AmbisonicBinauralRenderer::AmbisonicBinauralRenderer(const HrirSet& hrirs)
    : m_sampleRate(hrirs.sampleRate), m_length(hrirs.responses.empty() ? 0 : hrirs.responses[0].left.size()) {
    if (m_sampleRate < 1)
        throw std::invalid_argument("AmbisonicBinauralRenderer: sample rate " + std::to_string(m_sampleRate) +
                                    " is below 1");
    if (hrirs.responses.empty()) throw std::invalid_argument("AmbisonicBinauralRenderer: no head-related responses");
    for (const Hrir& h : hrirs.responses)
        if (m_length == 0 || h.left.size() != m_length || h.right.size() != m_length)
            throw std::invalid_argument(
                "AmbisonicBinauralRenderer: head-related responses of zero or different lengths");

    // Speaker i of N plays (W + 3 w (d_i . [X Y Z])) / N, the projection of the field on its
    // direction; summing its convolution over the speakers gives one filter per channel.
    const float n = static_cast<float>(hrirs.responses.size());
    for (auto& ear : m_filters)
        for (auto& filter : ear) filter.assign(m_length, 0.0f);
    for (const Hrir& h : hrirs.responses) {
        const auto& d = h.direction;
        const float gains[kInputChannels] = {1.0f / n, 3 * kFirstOrderWeight * d[1] / n,
                                             3 * kFirstOrderWeight * d[2] / n, 3 * kFirstOrderWeight * d[0] / n};
        for (int c = 0; c < kInputChannels; ++c)
            for (std::size_t k = 0; k < m_length; ++k) {
                m_filters[0][c][k] += gains[c] * h.left[k];
                m_filters[1][c][k] += gains[c] * h.right[k];
            }
    }
    Reset();
}

void AmbisonicBinauralRenderer::SetHeadOrientation(float yawDegrees, float pitchDegrees, float rollDegrees) {
    m_yaw = yawDegrees;
    m_pitch = pitchDegrees;
    m_roll = rollDegrees;
}

void AmbisonicBinauralRenderer::Reset() {
    for (auto& h : m_history) h.assign(m_length - 1, 0.0f);
    m_lastRotation = WorldToHead();
}

// The head's orientation is R = Rz(yaw) Ry(-pitch) Rx(roll); a direction of the field is seen
// from the head at R^T times it.
AmbisonicBinauralRenderer::Matrix3 AmbisonicBinauralRenderer::WorldToHead() const {
    const Matrix3 head = Multiply(Multiply(AxisRotation(2, Radians(m_yaw)), AxisRotation(1, -Radians(m_pitch))),
                                  AxisRotation(0, Radians(m_roll)));
    Matrix3 t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t[r][c] = head[c][r];
    return t;
}

// Writes the block, turned into the head's frame, after each channel's history. The rotation
// glides from the last block's to this one's so a turn does not click.
void AmbisonicBinauralRenderer::Rotate(const float* ambix, std::size_t frames, const Matrix3& to) {
    for (int c = 0; c < kInputChannels; ++c) {
        m_work[c].resize(m_length - 1 + frames);
        std::copy(m_history[c].begin(), m_history[c].end(), m_work[c].begin());
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const float t = static_cast<float>(f + 1) / static_cast<float>(frames);
        const float* in = ambix + f * kInputChannels;
        const float v[3] = {in[3], in[1], in[2]};  // X, Y, Z
        float turned[3];
        for (int r = 0; r < 3; ++r) {
            turned[r] = 0;
            for (int k = 0; k < 3; ++k)
                turned[r] += (m_lastRotation[r][k] + t * (to[r][k] - m_lastRotation[r][k])) * v[k];
        }
        const std::size_t at = m_length - 1 + f;
        m_work[0][at] = in[0];
        m_work[1][at] = turned[1];
        m_work[2][at] = turned[2];
        m_work[3][at] = turned[0];
    }
    m_lastRotation = to;
}

void AmbisonicBinauralRenderer::Render(const float* ambix, std::size_t frames, float* stereo) {
    if (frames == 0) return;
    Rotate(ambix, frames, WorldToHead());
    // out[n] = sum over channels and taps of filter[k] * in[n - k]; the loop over n is innermost
    // so it runs over contiguous samples.
    for (int ear = 0; ear < 2; ++ear) {
        m_ears[ear].assign(frames, 0.0f);
        float* __restrict out = m_ears[ear].data();
        for (int c = 0; c < kInputChannels; ++c) {
            const float* in = m_work[c].data() + (m_length - 1);
            const std::vector<float>& filter = m_filters[ear][c];
            for (std::size_t k = 0; k < m_length; ++k) {
                const float g = filter[k];
                const float* __restrict x = in - k;
                for (std::size_t n = 0; n < frames; ++n) out[n] += g * x[n];
            }
        }
    }
    for (std::size_t n = 0; n < frames; ++n) {
        stereo[2 * n] = m_ears[0][n];
        stereo[2 * n + 1] = m_ears[1][n];
    }
    for (int c = 0; c < kInputChannels; ++c)
        std::copy(m_work[c].end() - static_cast<std::ptrdiff_t>(m_length - 1), m_work[c].end(), m_history[c].begin());
}

}  // namespace Quenby::Platform
