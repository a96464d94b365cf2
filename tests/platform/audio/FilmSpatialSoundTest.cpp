// A film's ambisonic sound played by us: through a video player on libmpv (no picture, no sound of
// its own), decoded with libavformat and kept by a sink instead of a device. The films are made
// here by ffmpeg: tones from the left for the first 3 s and from the front after.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "platform/audio/FilmSpatialSound.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/media/LibavAmbisonicTrack.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/render/Camera.h"
#include "platform/sofa/SofaHrtf.h"
#include "platform/video/VideoPlayer.h"
#include "support/EarBalance.h"
#include "support/EngineFixture.h"
#include "support/FakeVideoBackend.h"
#include "support/KeepingSoundOutput.h"
#include "support/Process.h"

namespace Quenby::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::FilmSoundTrack;
using Platform::FilmSpatialSound;

constexpr std::size_t kRate = FilmSpatialSound::kSampleRate;

const Platform::HrirSet& Responses() {
    static const Platform::HrirSet set = Platform::SofaHrtf::Load(
        Platform::SofaHrtf::DefaultFile(), int(kRate), Platform::AmbisonicBinauralRenderer::SpeakerDirections());
    return set;
}

enum class Track { Marked, Unmarked, Stereo };

// A 6 s film whose sound is a chord of 2 and 5.1 kHz (high enough for the head's shadow) at the left until 3 s, then at the right: first-order
// AmbiX marked ambisonic (Opus, channel mapping family 2), the same four channels unmarked, or
// plain stereo.
std::filesystem::path MakeFilm(const std::filesystem::path& dir, Track track) {
    const auto film = dir / (track == Track::Marked     ? "marked.mkv"
                             : track == Track::Unmarked ? "plain4.mkv"
                                                        : "stereo.mkv");
    const std::string tone = "(0.2*sin(2*PI*2000*t)+0.1*sin(2*PI*5100*t))";
    const std::string left = tone + "*lt(t\\,3)", front = tone + "*gte(t\\,3)";
    const std::string sound = track == Track::Stereo ? "aevalsrc=" + tone + "|" + tone + ":s=48000:d=6"
                                                     : "aevalsrc=" + tone + "|" + left + "|0|" + front + ":s=48000:d=6";
    std::vector<std::string> args = {"-hide_banner", "-loglevel", "error",
                                     "-nostdin",     "-y",        "-f",
                                     "lavfi",        "-i",        "testsrc2=s=64x32:r=24:d=6",
                                     "-f",           "lavfi",     "-i",
                                     sound,          "-c:v",      "libx264",
                                     "-pix_fmt",     "yuv420p"};
    if (track == Track::Marked)
        args.insert(args.end(), {"-c:a", "libopus", "-mapping_family", "2", "-b:a", "96k"});
    else
        args.insert(args.end(), {"-c:a", "pcm_s16le"});
    args.push_back(film.string());
    ProcessResult made = RunProcess("/usr/bin/ffmpeg", args);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return film;
}

class FilmSpatialSoundTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine.SetFilmSoundFactory([this] {
            ++soundsMade;
            return std::make_unique<FilmSpatialSound>(std::make_unique<Platform::LibavAmbisonicTrack>(),
                                                      std::make_unique<KeepingSoundOutput>(kept), Responses());
        });
    }
    void PlayOnMpv() {
        Platform::MpvOptions options;
        options.output = Platform::VideoOutput::None;
        engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
        Build();
        player->onReady = [this] { player->Play(); };
    }
    void Build() {
        LoadScene("Test", [&](Platform::Scene& scene) {
            camera = &scene.CreateRoot("Head");
            camera->AddComponent<Platform::Camera>();
            player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
        });
    }
    // Runs frames until `done` or a minute of wall time has passed.
    template <class Done>
    bool RunUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            RunFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Runs frames while the sink pulls `blocks` more blocks.
    void RunWhilePulled(std::size_t blocks) {
        const std::size_t until = kept->Pulls() + blocks;
        ASSERT_TRUE(RunUntil([&] { return kept->Pulls() >= until; }));
    }
    // The ears over `frames` frames of sound kept from now on.
    double NextLeftOverRightDb(std::size_t frames) {
        const std::size_t from = kept->Frames() + KeepingSoundOutput::kBlock;
        EXPECT_TRUE(RunUntil([&] { return kept->Frames() >= from + frames; }));
        return LeftOverRightDb(kept->Slice(from, frames));
    }

    std::shared_ptr<KeptSound> kept = std::make_shared<KeptSound>();
    int soundsMade = 0;
    Platform::SceneObject* camera = nullptr;
    Platform::VideoPlayer* player = nullptr;
};

TEST_F(FilmSpatialSoundTest, AnAmbisonicFilmIsHeardTurnedByTheHead) {
    PlayOnMpv();
    ASSERT_EQ(player->Load("file://" + MakeFilm(Dir(), Track::Marked).string(), FilmSoundTrack::Ambisonic), "");
    EXPECT_GT(NextLeftOverRightDb(kRate / 5), 6) << "the tone at the left, the head straight ahead";
    camera->GetTransform().SetRotation(Platform::Quat::Euler(0, -90, 0));
    RunWhilePulled(10);
    EXPECT_NEAR(NextLeftOverRightDb(kRate / 10), 0, 1) << "turned to the left, the tone is in front";
    camera->GetTransform().SetRotation(Platform::Quat::Euler(0, 0, 90));
    RunWhilePulled(10);
    EXPECT_NEAR(NextLeftOverRightDb(kRate / 10), 0, 1.5) << "rolled onto a shoulder, the tone is below the head";
    camera->GetTransform().SetRotation(Platform::Quat::Euler(0, -90, 0));
    player->SeekTo(3500);
    EXPECT_LT(NextLeftOverRightDb(kRate / 10), -6) << "turned to the left, the tone in front is at the right";
    EXPECT_EQ(soundsMade, 1);
}

TEST_F(FilmSpatialSoundTest, APausedFilmGivesNoSoundUntilItPlaysAgain) {
    PlayOnMpv();
    ASSERT_EQ(player->Load("file://" + MakeFilm(Dir(), Track::Marked).string(), FilmSoundTrack::Ambisonic), "");
    ASSERT_TRUE(RunUntil([&] { return kept->Frames() >= kRate / 10; }));
    player->Pause();
    RunWhilePulled(2);
    const std::size_t paused = kept->Frames();
    RunWhilePulled(30);
    EXPECT_EQ(kept->Frames(), paused);
    player->Play();
    EXPECT_TRUE(RunUntil([&] { return kept->Frames() > paused + kRate / 10; }));
}

TEST_F(FilmSpatialSoundTest, ASeekGoesOnFromTheNewPlaceAndTheEndStopsTheSound) {
    PlayOnMpv();
    ASSERT_EQ(player->Load("file://" + MakeFilm(Dir(), Track::Marked).string(), FilmSoundTrack::Ambisonic), "");
    ASSERT_TRUE(RunUntil([&] { return kept->Frames() >= kRate / 10; }));
    player->SeekTo(4000);
    EXPECT_NEAR(NextLeftOverRightDb(kRate / 50), 0, 1) << "the tone is in front from 3 s on";
    EXPECT_GE(player->SpatialSound()->HeardMs(), 4000);
    ASSERT_TRUE(RunUntil([&] { return player->State() == Platform::VideoState::End; }));
    RunWhilePulled(2);
    const std::size_t ended = kept->Frames();
    RunWhilePulled(30);
    EXPECT_EQ(kept->Frames(), ended);
}

// Which track plays: ours or the video decoder's, as the backend hears of it.
struct TrackCase {
    const char* name;
    Track track;
    FilmSoundTrack sound;
    bool spatialSoundOn;
    const char* outputRefusal;
    bool oursPlays;
    std::vector<std::string> trackCalls;
};

class FilmSoundChoiceTest : public FilmSpatialSoundTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(FilmSoundChoiceTest, OursOrTheDecodersTrackPlays) {
    const TrackCase& c = GetParam();
    if (!c.spatialSoundOn) engine.SetFilmSoundFactory({});
    kept->refusal = c.outputRefusal;
    FakeVideoBackend* backend = nullptr;
    InstallFakeVideo(engine, &backend);
    Build();
    ASSERT_EQ(player->Load("file://" + MakeFilm(Dir(), c.track).string(), c.sound), "");
    backend->Open(6000);
    RunFrames(1);
    player->Play();
    backend->ShowFrame();
    ASSERT_TRUE(RunUntil([&] {
        const FilmSpatialSound* sound = player->SpatialSound();
        return !sound || sound->GetStatus() == FilmSpatialSound::Status::Playing;
    }));
    EXPECT_EQ(player->SpatialSound() != nullptr, c.oursPlays);
    if (c.oursPlays) {
        EXPECT_TRUE(RunUntil([&] { return kept->Frames() > 0; }));
    }
    EXPECT_EQ(player->State(), Platform::VideoState::Playing);
    std::vector<std::string> trackCalls;
    for (const std::string& call : backend->calls)
        if (call.starts_with("SoundTrack")) trackCalls.push_back(call);
    EXPECT_EQ(trackCalls, c.trackCalls);
    EXPECT_EQ(soundsMade, c.sound == FilmSoundTrack::AsIs || !c.spatialSoundOn ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilmSoundChoiceTest,
    ::testing::Values(
        TrackCase{"PlainFilm", Track::Marked, FilmSoundTrack::AsIs, true, "", false, {}},
        TrackCase{"SpatialSoundOff", Track::Marked, FilmSoundTrack::Ambisonic, false, "", false, {}},
        TrackCase{"CatalogAmbix", Track::Marked, FilmSoundTrack::Ambisonic, true, "", true, {"SoundTrack off"}},
        TrackCase{
            "CatalogAmbixUnmarked", Track::Unmarked, FilmSoundTrack::Ambisonic, true, "", true, {"SoundTrack off"}},
        TrackCase{"CatalogAmbixButStereo",
                  Track::Stereo,
                  FilmSoundTrack::Ambisonic,
                  true,
                  "",
                  false,
                  {"SoundTrack off", "SoundTrack on"}},
        TrackCase{"NoSoundDevice",
                  Track::Marked,
                  FilmSoundTrack::Ambisonic,
                  true,
                  "no audio device",
                  false,
                  {"SoundTrack off", "SoundTrack on"}},
        TrackCase{"FileMarked", Track::Marked, FilmSoundTrack::AmbisonicIfMarked, true, "", true, {"SoundTrack off"}},
        TrackCase{"FileUnmarked", Track::Unmarked, FilmSoundTrack::AmbisonicIfMarked, true, "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilmSpatialSoundTest, TheDecodersTrackComesBackForTheNextFilm) {
    FakeVideoBackend* backend = nullptr;
    InstallFakeVideo(engine, &backend);
    Build();
    ASSERT_EQ(player->Load("file://" + MakeFilm(Dir(), Track::Marked).string(), FilmSoundTrack::Ambisonic), "");
    player->Unload();
    EXPECT_EQ(player->SpatialSound(), nullptr);
    ASSERT_GE(backend->calls.size(), 2u);
    EXPECT_EQ(backend->calls[backend->calls.size() - 2], "Unload");
    EXPECT_EQ(backend->calls.back(), "SoundTrack on");
}

}  // namespace
}  // namespace Quenby::Testing
