// The film sound's SDL output on a machine without a sound device says so instead of playing, and
// never pulls; the film then keeps its own track.

#include <gmock/gmock.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sdl/SdlSoundOutput.h"

namespace Quenby::Platform {
namespace {

TEST(SdlSoundOutputTest, WithoutADeviceStartSaysSoAndNeverPulls) {
    ::setenv("SDL_AUDIODRIVER", "none-such", 1);
    bool pulled = false;
    {
        SdlSoundOutput output;
        const std::string refused = output.Start(48000, [&](float*, std::size_t) {
            pulled = true;
            return std::size_t(0);
        });
        EXPECT_THAT(refused, ::testing::StartsWith("SdlSoundOutput: no audio"));
        EXPECT_EQ(output.LatencyFrames(), 0);
    }
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(pulled);
}

TEST(SdlSoundOutputTest, ADevicePullsBlocksOfItsBuffer) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::mutex mutex;
    std::condition_variable pulledEnough;
    std::vector<std::size_t> blocks;
    {
        SdlSoundOutput output;
        ASSERT_EQ(output.Start(48000,
                               [&](float* stereo, std::size_t frames) {
                                   std::fill(stereo, stereo + 2 * frames, 0.25f);
                                   std::lock_guard lock(mutex);
                                   blocks.push_back(frames);
                                   pulledEnough.notify_all();
                                   return frames;
                               }),
                  "");
        EXPECT_EQ(output.LatencyFrames(), SdlSoundOutput::kBufferFrames);
        std::unique_lock lock(mutex);
        EXPECT_TRUE(pulledEnough.wait_for(lock, std::chrono::seconds(30), [&] { return blocks.size() >= 3; }));
    }
    ::unsetenv("SDL_AUDIODRIVER");
    for (std::size_t frames : blocks) EXPECT_EQ(frames, std::size_t(SdlSoundOutput::kBufferFrames));
}

}  // namespace
}  // namespace Quenby::Platform
