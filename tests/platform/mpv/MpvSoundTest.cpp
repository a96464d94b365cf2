// A film with sound on a machine where no audio device opens: it plays to its end without sound,
// and the log says so in one line.

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/Process.h"

namespace Quenby::Testing {
namespace {

// Every audio output mpv may try finds nothing: no sound server, no ALSA card, no SDL driver.
const char* const kNoDevice[][2] = {
    {"PULSE_SERVER", "unix:/nonexistent/pulse"},
    {"PIPEWIRE_REMOTE", "/nonexistent/pipewire"},
    {"ALSA_CONFIG_PATH", "/dev/null"},
    {"JACK_NO_START_SERVER", "1"},
    {"SDL_AUDIODRIVER", "none-such"},
    {"AUDIODEV", "/nonexistent/dsp"},
};

class MpvSoundTest : public EngineFixture {};

TEST_F(MpvSoundTest, WithoutAnAudioDeviceAFilmPlaysToItsEndWithOneLogLine) {
    for (const auto& [name, value] : kNoDevice) ::setenv(name, value, 1);
    auto film = Dir() / "tone.mp4";
    ProcessResult made =
        RunProcess("/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error",     "-nostdin",
                                       "-f",           "lavfi",     "-i",        "testsrc2=s=160x120:r=24:d=1",
                                       "-f",           "lavfi",     "-i",        "sine=frequency=440:duration=1",
                                       "-c:v",         "libx264",   "-pix_fmt",  "yuv420p",
                                       "-c:a",         "aac",       "-shortest", film.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto log = Dir() / "run.log";
    Platform::Log::OpenFile(log.string());

    Platform::MpvOptions options;
    options.output = Platform::VideoOutput::None;
    options.audio = true;
    engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
    Platform::VideoPlayer* player = nullptr;
    LoadScene("Test", [&](Platform::Scene& scene) {
        player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
    });
    std::string outcome;
    player->onReady = [&] { player->Play(); };
    player->onEnd = [&] { outcome = "end"; };
    player->onError = [&](int, int extra) { outcome = "error " + std::to_string(extra); };
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    for (int frame = 0; frame < 900 && outcome.empty(); ++frame) RunFrames(1);
    Platform::Log::CloseFile();
    for (const auto& [name, value] : kNoDevice) ::unsetenv(name);

    EXPECT_EQ(outcome, "end");
    std::stringstream lines;
    lines << std::ifstream(log).rdbuf();
    EXPECT_THAT(lines.str(), ::testing::Not(::testing::HasSubstr("[ao")));
    const std::string said = "no audio device could be opened; films play without sound";
    const std::string text = lines.str();
    const auto first = text.find(said);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << text;
}

// libmpv cannot take a track marked ambisonic and fails on each of its frames: the log gets the
// line once, then how often it came.
TEST_F(MpvSoundTest, ALineMpvRepeatsForEveryFrameIsLoggedOnceWithItsCount) {
    auto film = Dir() / "ambisonic.mkv";
    ProcessResult made = RunProcess("/usr/bin/ffmpeg", {"-hide_banner",
                                                        "-loglevel",
                                                        "error",
                                                        "-nostdin",
                                                        "-f",
                                                        "lavfi",
                                                        "-i",
                                                        "testsrc2=s=64x32:r=24:d=1",
                                                        "-f",
                                                        "lavfi",
                                                        "-i",
                                                        "aevalsrc=0.1*sin(440*t)|0|0|0:s=48000:d=1",
                                                        "-c:v",
                                                        "libx264",
                                                        "-pix_fmt",
                                                        "yuv420p",
                                                        "-c:a",
                                                        "libopus",
                                                        "-mapping_family",
                                                        "2",
                                                        film.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto log = Dir() / "run.log";
    Platform::Log::OpenFile(log.string());
    Platform::MpvOptions options;
    options.output = Platform::VideoOutput::None;
    engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
    Platform::VideoPlayer* player = nullptr;
    LoadScene("Test", [&](Platform::Scene& scene) {
        player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
    });
    bool ended = false;
    player->onReady = [&] { player->Play(); };
    player->onEnd = [&] { ended = true; };
    player->onError = [&](int, int) { ended = true; };
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    for (int frame = 0; frame < 900 && !ended; ++frame) RunFrames(1);
    player->Unload();
    engine.ActiveScene().Root(0).Destroy();
    RunFrames(1);
    Platform::Log::CloseFile();

    std::stringstream lines;
    lines << std::ifstream(log).rdbuf();
    const std::string text = lines.str();
    const std::string failed = "Converting libavcodec frame to mpv frame failed.";
    const auto first = text.find(failed);
    ASSERT_NE(first, std::string::npos) << text;
    const auto second = text.find(failed, first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_THAT(text.substr(second), ::testing::MatchesRegex(".*failed\\. \\([0-9]+ more times\\)\n(.|\n)*"));
    EXPECT_EQ(text.find(failed, second + 1), std::string::npos) << text;
}

}  // namespace
}  // namespace Quenby::Testing
