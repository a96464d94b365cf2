#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AmbisonicBinauralRenderer.h"
#include "platform/sofa/SofaHrtf.h"

namespace Quenby::Platform {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 480;  // 10 ms, as the player renders

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// Half a second of white noise from a fixed seed, encoded as a plane wave from azimuth `az`
// (degrees, to the left of north) and elevation `el` into AmbiX W, Y, Z, X.
std::vector<float> EncodedNoise(float az, float el, float level = 0.25f) {
    std::vector<float> out;
    std::uint32_t seed = 12345;
    const float x = std::cos(Radians(az)) * std::cos(Radians(el)), y = std::sin(Radians(az)) * std::cos(Radians(el)),
                z = std::sin(Radians(el));
    for (int i = 0; i < kRate / 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float s = level * (static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f);
        out.insert(out.end(), {s, s * y, s * z, s * x});
    }
    return out;
}

// The sink: keeps every rendered sample, as a sound device would play them, block by block.
struct RenderedSound {
    std::vector<float> samples;
    double EarLevelDb(int ear) const {
        double sum = 0;
        for (std::size_t i = ear; i < samples.size(); i += 2) sum += double(samples[i]) * samples[i];
        return 10 * std::log10(sum / double(samples.size() / 2) + 1e-30);
    }
    double LeftOverRightDb() const { return EarLevelDb(0) - EarLevelDb(1); }
};

RenderedSound Render(AmbisonicBinauralRenderer& renderer, const std::vector<float>& ambix) {
    RenderedSound sound;
    sound.samples.resize(ambix.size() / 2);
    for (std::size_t f = 0; f < ambix.size() / 4; f += kBlock)
        renderer.Render(ambix.data() + 4 * f, std::min(kBlock, ambix.size() / 4 - f), sound.samples.data() + 2 * f);
    return sound;
}

class AmbisonicBinauralRendererTest : public ::testing::Test {
protected:
    AmbisonicBinauralRendererTest()
        : renderer(SofaHrtf::Load(SofaHrtf::DefaultFile(), kRate, AmbisonicBinauralRenderer::SpeakerDirections())) {}
    AmbisonicBinauralRenderer renderer;
};

struct Case {
    std::string name;
    float sourceAzimuth, sourceElevation;
    float yaw, pitch, roll;
    enum { Left, Right, Centred } heard;
};

TEST_F(AmbisonicBinauralRendererTest, SourceIsHeardWhereItIsAsTheHeadTurns) {
    const Case cases[] = {
        {"left, head still", 90, 0, 0, 0, 0, Case::Left},
        {"right, head still", -90, 0, 0, 0, 0, Case::Right},
        {"left, head turned 90 degrees left: in front", 90, 0, 90, 0, 0, Case::Centred},
        {"north, head turned 90 degrees left: at the right", 0, 0, 90, 0, 0, Case::Right},
        {"north, head turned 90 degrees right: at the left", 0, 0, -90, 0, 0, Case::Left},
        {"above, head still", 0, 90, 0, 0, 0, Case::Centred},
        {"above, head turned 90 degrees left", 0, 90, 90, 0, 0, Case::Centred},
        {"above, head looking up", 0, 90, 0, 45, 0, Case::Centred},
        {"above, left ear lifted: at the left", 0, 90, 0, 0, 60, Case::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.SetHeadOrientation(c.yaw, c.pitch, c.roll);
        renderer.Reset();
        const double difference = Render(renderer, EncodedNoise(c.sourceAzimuth, c.sourceElevation)).LeftOverRightDb();
        switch (c.heard) {
            case Case::Left:
                EXPECT_GT(difference, 3.0);
                break;
            case Case::Right:
                EXPECT_LT(difference, -3.0);
                break;
            case Case::Centred:
                EXPECT_NEAR(difference, 0.0, 1.0);
                break;
        }
    }
}

TEST_F(AmbisonicBinauralRendererTest, SilenceStaysSilentWhileTheHeadTurns) {
    const std::vector<float> silence(4 * kRate / 10, 0.0f);
    RenderedSound sound;
    sound.samples.resize(silence.size() / 2);
    for (std::size_t f = 0, step = 0; f < silence.size() / 4; f += kBlock, ++step) {
        renderer.SetHeadOrientation(37.0f * step, 11.0f * step, 5.0f * step);
        renderer.Render(silence.data() + 4 * f, kBlock, sound.samples.data() + 2 * f);
    }
    for (float s : sound.samples) ASSERT_EQ(s, 0.0f);
}

TEST_F(AmbisonicBinauralRendererTest, ResetForgetsTheSoundBefore) {
    Render(renderer, EncodedNoise(90, 0));
    renderer.Reset();
    std::vector<float> silence(4 * kBlock, 0.0f), out(2 * kBlock, 1.0f);
    renderer.Render(silence.data(), kBlock, out.data());
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(AmbisonicBinauralRendererRefuses, ResponsesItCannotUse) {
    const Hrir one{{1, 0, 0}, {1.0f}, {1.0f}};
    const Hrir longer{{0, 1, 0}, {1.0f, 0.5f}, {1.0f, 0.5f}};
    const Hrir empty{{0, 1, 0}, {}, {}};
    EXPECT_THROW(AmbisonicBinauralRenderer(HrirSet{kRate, {}}), std::invalid_argument);
    EXPECT_THROW(AmbisonicBinauralRenderer(HrirSet{0, {one}}), std::invalid_argument);
    EXPECT_THROW(AmbisonicBinauralRenderer(HrirSet{kRate, {one, longer}}), std::invalid_argument);
    EXPECT_THROW(AmbisonicBinauralRenderer(HrirSet{kRate, {empty}}), std::invalid_argument);
}

TEST(SofaHrtfRefuses, AFileThatIsNotSofa) {
    try {
        SofaHrtf::Load(QUENBY_SOURCE_DIR "/README.md", kRate, AmbisonicBinauralRenderer::SpeakerDirections());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("README.md"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace Quenby::Platform
