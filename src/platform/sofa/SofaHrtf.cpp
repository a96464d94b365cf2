#include "platform/sofa/SofaHrtf.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Quenby::Platform {

std::filesystem::path SofaHrtf::DefaultFile() { return "/usr/share/libmysofa/default.sofa"; }

HrirSet SofaHrtf::Load(const std::filesystem::path& file, int sampleRate,
                       const std::vector<std::array<float, 3>>& directions) {
    int length = 0, error = 0;
    std::unique_ptr<MYSOFA_EASY, decltype(&mysofa_close)> sofa(
        mysofa_open(file.c_str(), static_cast<float>(sampleRate), &length, &error), &mysofa_close);
    if (!sofa || error != MYSOFA_OK || length < 1)
        throw std::runtime_error("SofaHrtf: cannot read head-related responses from " + file.string() +
                                 " (libmysofa error " + std::to_string(error) + ")");

    struct Raw {
        std::vector<float> left, right;
        int delayLeft, delayRight;
    };
    std::vector<Raw> raw;
    int longestDelay = 0;
    // The head is taken as symmetric: the right ear hears a direction as the left ear hears its
    // mirror image. Measured sets differ a little between the ears, enough to pull a sound from
    // straight above towards one side.
    const auto leftEar = [&](float x, float y, float z, std::vector<float>& response) {
        std::vector<float> unused(length);
        float delay = 0, unusedDelay = 0;
        mysofa_getfilter_float(sofa.get(), x, y, z, response.data(), unused.data(), &delay, &unusedDelay);
        return static_cast<int>(std::lround(delay * static_cast<float>(sampleRate)));
    };
    for (const auto& d : directions) {
        Raw r{std::vector<float>(length), std::vector<float>(length), 0, 0};
        r.delayLeft = leftEar(d[0], d[1], d[2], r.left);
        r.delayRight = leftEar(d[0], -d[1], d[2], r.right);
        longestDelay = std::max({longestDelay, r.delayLeft, r.delayRight});
        raw.push_back(std::move(r));
    }

    HrirSet set{sampleRate, {}};
    const std::size_t total = static_cast<std::size_t>(length + longestDelay);
    for (std::size_t i = 0; i < directions.size(); ++i) {
        Hrir h{directions[i], std::vector<float>(total, 0.0f), std::vector<float>(total, 0.0f)};
        std::copy(raw[i].left.begin(), raw[i].left.end(), h.left.begin() + raw[i].delayLeft);
        std::copy(raw[i].right.begin(), raw[i].right.end(), h.right.begin() + raw[i].delayRight);
        set.responses.push_back(std::move(h));
    }
    return set;
}

}  // namespace Quenby::Platform
