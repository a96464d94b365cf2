// A film given on the command line plays at once, headless, without a server: its layout from its
// name or its frame's shape, and the run ends with the film.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/ImageDecoder.h"
#include "platform/render/Texture2D.h"

#include "support/LoopbackHttpsServer.h"
#include "support/PlayerFixture.h"
#include "support/SideDataFilm.h"

namespace Quenby::Testing {
namespace {

using ::testing::HasSubstr;

using DirectFilmRun = PlayerFixture;

// The 3-second 2:1 test film of the demo content, copied under each name.
TEST_F(DirectFilmRun, PlaysToItsEndInTheLayoutItsNameOrShapeTells) {
    struct Case {
        const char* name;
        const char* modality;  // none: the phone's
        const char* logged;    // the line that names the layout
    };
    const Case cases[] = {
        {"halves.mp4", nullptr, "the frame's shape 512x256 makes it Mono360"},
        {"halves_180_SBS.mp4", nullptr, "view Stereo180"},
        {"halves_3D_TB.mp4", nullptr, "view Flat3D"},
        {"halves_360.mp4", "Cardboard", "view Mono360"},
        {"halves_180_SBS.mp4", "Oculus", "view Stereo180"},
    };
    const std::filesystem::path source = ContentServerProcess::ContentDir() / "media" / "test" / "halves-360.mp4";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path film = Dir() / c.name;
        std::filesystem::copy_file(source, film, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> args{"--quit-after", "30", film.string()};
        if (c.modality) args.insert(args.begin(), {"--modality", c.modality});
        PlayerRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_THAT(run.log, HasSubstr(c.logged));
        EXPECT_THAT(run.log, HasSubstr("Callback_OnVideoFirstFrameReady"));
        EXPECT_THAT(run.log, HasSubstr("Callback_OnEnd"));
        // No server is asked, and the film's end ends the run.
        EXPECT_THAT(run.log, ::testing::Not(HasSubstr("CheckInternetConnection")));
        EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
    }
}

// The same 2:1 film under names that tell nothing (or the wrong thing, the last), its layout in its
// side data only: the side data win over the name and the frame's shape (which would make each of
// them a 360° mono film).
TEST_F(DirectFilmRun, TheFilesSideDataTellTheLayout) {
    using Platform::FilmProjection, Platform::FilmStereo;
    struct Case {
        const char* name;
        std::optional<FilmProjection> projection;
        std::optional<FilmStereo> stereo;
        const char* logged;
    };
    const Case cases[] = {
        {"a.mp4", FilmProjection::HalfSphere, FilmStereo::SideBySide, "view Stereo180 side by side from its side data"},
        {"b.mp4", FilmProjection::Sphere, FilmStereo::TopBottom, "view Stereo360 from its side data"},
        {"c.mp4", FilmProjection::Cubemap, std::nullopt, "view Cubemap360 from its side data"},
        {"d.mkv", std::nullopt, FilmStereo::SideBySide, "view Flat3D side by side from its side data"},
        {"e_360.mkv", FilmProjection::HalfSphere, FilmStereo::Mono, "view Mono180 from its side data"},
    };
    const std::filesystem::path source = ContentServerProcess::ContentDir() / "media" / "test" / "halves-360.mp4";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path film = Dir() / c.name;
        WriteSideDataFilm(source, film, c.projection, c.stereo);
        PlayerRun run = Run({"--quit-after", "30", film.string()});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_THAT(run.log, HasSubstr(c.logged));
        EXPECT_THAT(run.log, HasSubstr("Callback_OnVideoFirstFrameReady"));
        EXPECT_THAT(run.log, ::testing::Not(HasSubstr("the frame's shape")));
        EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
    }
}

// An address's side data are read before the film opens (over TLS, trusting --ca-file), so an
// address whose name tells nothing plays in its layout.
TEST_F(DirectFilmRun, AnAddressesSideDataTellTheLayout) {
    const std::filesystem::path film = Dir() / "a.mp4";
    WriteSideDataFilm(ContentServerProcess::ContentDir() / "media" / "test" / "halves-360.mp4", film,
                      Platform::FilmProjection::HalfSphere, Platform::FilmStereo::SideBySide);
    std::ifstream in(film, std::ios::binary);
    LoopbackHttpsServer server;
    server.Route("/films/a.mp4", LoopbackReply::Bytes({std::istreambuf_iterator<char>(in), {}}, "video/mp4"));
    PlayerRun run = Run({"--quit-after", "30", "--ca-file", server.CaFile().string(), server.Url("/films/a.mp4")});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.log, HasSubstr("view Stereo180 side by side from its side data"));
    EXPECT_THAT(run.log, HasSubstr("Callback_OnVideoFirstFrameReady"));
    EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
}

// The hand-controller flavour shows the film through the headset (landscape, the left eye's half
// ahead), not in the phone's portrait window.
TEST_F(DirectFilmRun, TheHandControllerFlavourShowsItInTheHeadset) {
    const std::filesystem::path film = Dir() / "halves_180_SBS.mp4";
    std::filesystem::copy_file(ContentServerProcess::ContentDir() / "media" / "test" / "halves-360.mp4", film);
    std::ofstream(Dir() / "look.script") << "at 0 controller connect\nat 0.1 wait film\nat 0.2 screenshot ahead\n";
    PlayerRun run = Run({"--modality", "Oculus", "--quit-after", "30", "--script", (Dir() / "look.script").string(),
                         "--screenshot-dir", (Dir() / "shots").string(), film.string()});
    EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
    std::ifstream in(Dir() / "shots" / "ahead.png", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto shot = Platform::ImageDecoder::Decode(bytes).texture;
    ASSERT_TRUE(shot) << run.log;
    EXPECT_GT(shot->Width(), shot->Height());
    const Platform::Color32 ahead = shot->GetPixel(shot->Width() / 2, shot->Height() / 2);
    EXPECT_GT(ahead.r, 150) << "the left eye's half is red";
    EXPECT_LT(ahead.b, 100);
}

// Back ends the run well before the film's end: the key in the phone and viewer flavours, the
// controller's back button in the headset (the film is showing before it is pressed).
TEST_F(DirectFilmRun, BackEndsTheRunInEveryFlavour) {
    const std::filesystem::path film = ContentServerProcess::ContentDir() / "media" / "test" / "halves-360.mp4";
    struct Case {
        const char* modality;
        const char* script;
    };
    const Case cases[] = {
        {"NoVR", "at 0.3 key back\n"},
        {"Cardboard", "at 0.3 key back\n"},
        {"Oculus", "at 0 controller connect\nat 0.1 wait film\nat 0.2 controller back\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modality);
        std::ofstream(Dir() / "back.script") << c.script;
        PlayerRun run = Run({"--modality", c.modality, "--quit-after", "60", "--script",
                             (Dir() / "back.script").string(), film.string()});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
        // The test film lasts 3 s.
        EXPECT_LT(run.SimulatedSeconds(), 2) << run.log;
    }
}

TEST_F(DirectFilmRun, AFilmThatDoesNotOpenEndsTheRun) {
    const std::filesystem::path broken = ContentServerProcess::ContentDir() / "media" / "test" / "truncated.mp4";
    PlayerRun run = Run({"--quit-after", "60", broken.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.EndedByApplication()) << run.errors << run.log;
}

TEST_F(DirectFilmRun, WhatIsNeitherALinkNorAFilmIsRefused) {
    for (const char* bad : {"no-such-film.mp4", "https://127.0.0.1:1/", "http://127.0.0.1:1/film.mp4"}) {
        SCOPED_TRACE(bad);
        PlayerRun run = Run({bad});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.errors, HasSubstr(std::string("not a link of the form quenby://content?id=N: ") + bad));
    }
}

}  // namespace
}  // namespace Quenby::Testing
