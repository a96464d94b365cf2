// The libmpv backend's subtitles: a cue appears at its start and leaves at its end, whether it comes
// from a .srt file beside the film, a file added to it, or the film's own text track of the
// preferred language. mpv draws none into the picture; the text is the player's to show.

#include <gmock/gmock.h>

#include <fstream>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/LoopbackHttpsServer.h"
#include "support/Process.h"

namespace Quenby::Testing {
namespace {

// Every cue below runs from 0.8 s to 1.6 s of a 3 s film.
constexpr int kCueStartMs = 800, kCueEndMs = 1600;
// How far from the cue's times its text may be seen to change: a frame of the test and one of mpv.
constexpr int kSlackMs = 250;

class MpvSubtitlesTest : public EngineFixture {
protected:
    void Ffmpeg(std::vector<std::string> args) {
        args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
        const ProcessResult made = RunProcess("/usr/bin/ffmpeg", args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    void WriteSrt(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << "1\n00:00:00,800 --> 00:00:01,600\n" << text << "\n";
    }
    // A 3 s film without subtitles.
    std::filesystem::path Film(const std::string& name) {
        const auto film = Dir() / name;
        Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=24:d=3", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                film.string()});
        return film;
    }
    void StartPlayer(std::vector<std::string> languages = {}, std::string caFile = {}) {
        Platform::MpvOptions options;
        options.output = Platform::VideoOutput::None;
        options.caFile = std::move(caFile);
        options.subtitleLanguages = std::move(languages);
        engine.SetVideoBackendFactory([options] { return std::make_unique<Platform::MpvVideoBackend>(options); });
        LoadScene("Test", [&](Platform::Scene& scene) {
            player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
        });
        player->onReady = [&] { player->Play(); };
        player->onEnd = [&] { ended = true; };
        player->onError = [&](int, int) { ended = true; };
    }
    // Plays to the end (at most 20 s of frames) and notes the cue seen and where it came and went.
    void PlayAndWatch() {
        for (int frame = 0; frame < 1200 && !ended; ++frame) {
            RunFrames(1);
            hadSubtitles = hadSubtitles || player->HasSubtitles();
            const std::string text = player->SubtitleText();
            if (!text.empty() && seen.empty()) {
                seen = text;
                cameAtMs = player->Position();
            } else if (text.empty() && !seen.empty() && wentAtMs < 0) {
                wentAtMs = player->Position();
            }
        }
        ASSERT_TRUE(ended);
    }
    void ExpectCue(const std::string& text) {
        EXPECT_TRUE(hadSubtitles);
        EXPECT_EQ(seen, text);
        EXPECT_GE(cameAtMs, kCueStartMs - kSlackMs);
        EXPECT_LE(cameAtMs, kCueStartMs + kSlackMs);
        EXPECT_GE(wentAtMs, kCueEndMs - kSlackMs);
        EXPECT_LE(wentAtMs, kCueEndMs + kSlackMs);
    }

    Platform::VideoPlayer* player = nullptr;
    bool ended = false;
    bool hadSubtitles = false;
    std::string seen;
    int cameAtMs = -1, wentAtMs = -1;
};

TEST_F(MpvSubtitlesTest, ASubtitleFileBesideTheFilm) {
    const auto film = Film("harbour.mp4");
    WriteSrt(Dir() / "harbour.srt", "Beside the <i>film</i>");
    StartPlayer();
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    PlayAndWatch();
    // The cue's markup is not part of its text.
    ExpectCue("Beside the film");
}

TEST_F(MpvSubtitlesTest, AFileAddedToTheFilmWinsOverItsOwn) {
    const auto film = Film("harbour.mp4");
    WriteSrt(Dir() / "harbour.srt", "Beside");
    std::ofstream(Dir() / "record.vtt") << "WEBVTT\n\n00:00.800 --> 00:01.600\nFrom the record\nsecond line\n";
    StartPlayer();
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    ASSERT_EQ(player->AddSubtitles("file://" + (Dir() / "record.vtt").string()), "");
    PlayAndWatch();
    ExpectCue("From the record\nsecond line");
}

// As the catalog's records name them: a file on the content server, over verified TLS.
TEST_F(MpvSubtitlesTest, AFileAddedFromTheServer) {
    LoopbackHttpsServer server;
    server.Route("/film.vtt", LoopbackReply::Bytes("WEBVTT\n\n00:00.800 --> 00:01.600\nFrom the server\n", "text/vtt"));
    const auto film = Film("harbour.mp4");
    StartPlayer({}, server.CaFile().string());
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    ASSERT_EQ(player->AddSubtitles(server.Url("/film.vtt")), "");
    PlayAndWatch();
    ExpectCue("From the server");
}

// A server slow to send the file holds up only the subtitles: the frames go on while it waits.
TEST_F(MpvSubtitlesTest, AFileTheServerHoldsBackDoesNotStopTheFrames) {
    LoopbackHttpsServer server;
    server.Route("/film.vtt", LoopbackReply::Bytes("WEBVTT\n\n00:00.800 --> 00:01.600\nAt last\n", "text/vtt").Held());
    const auto film = Film("harbour.mp4");
    StartPlayer({}, server.CaFile().string());
    player->onReady = [] {};
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    ASSERT_EQ(player->AddSubtitles(server.Url("/film.vtt")), "");
    for (int frame = 0; frame < 1200 && server.Requests().empty(); ++frame) RunFrames(1);
    ASSERT_EQ(server.Requests().size(), 1u) << "the subtitle file was never asked for";
    EXPECT_FALSE(player->HasSubtitles());
    server.Release();
    for (int frame = 0; frame < 1200 && !player->HasSubtitles(); ++frame) RunFrames(1);
    player->Play();
    PlayAndWatch();
    ExpectCue("At last");
}

// Two text tracks, Italian marked as the default: the languages asked for choose.
TEST_F(MpvSubtitlesTest, TheFilmsOwnTrackOfThePreferredLanguage) {
    const auto plain = Film("plain.mp4");
    WriteSrt(Dir() / "it.srt", "Italiano");
    WriteSrt(Dir() / "en.srt", "English");
    const auto film = Dir() / "tracks.mp4";
    Ffmpeg({"-i",
            plain.string(),
            "-i",
            (Dir() / "it.srt").string(),
            "-i",
            (Dir() / "en.srt").string(),
            "-map",
            "0:v",
            "-map",
            "1",
            "-map",
            "2",
            "-c:v",
            "copy",
            "-c:s",
            "mov_text",
            "-metadata:s:s:0",
            "language=ita",
            "-metadata:s:s:1",
            "language=eng",
            film.string()});
    StartPlayer({"en", "eng"});
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    PlayAndWatch();
    ExpectCue("English");
}

// The transport offers no subtitle buttons for it.
TEST_F(MpvSubtitlesTest, AFilmWithoutSubtitlesHasNone) {
    const auto film = Film("harbour.mp4");
    StartPlayer();
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    PlayAndWatch();
    EXPECT_FALSE(hadSubtitles);
    EXPECT_EQ(seen, "");
}

TEST_F(MpvSubtitlesTest, OnlyHttpsAndFileAddressesAreAdded) {
    const auto film = Film("harbour.mp4");
    StartPlayer();
    EXPECT_THAT(player->AddSubtitles("file:///x.srt"), ::testing::HasSubstr("no film"));
    ASSERT_EQ(player->Load("file://" + film.string()), "");
    for (const char* address : {"http://127.0.0.1/x.srt", "/tmp/x.srt", "av://lavfi:sine"})
        EXPECT_THAT(player->AddSubtitles(address), ::testing::HasSubstr("only https:// and file://")) << address;
}

}  // namespace
}  // namespace Quenby::Testing
