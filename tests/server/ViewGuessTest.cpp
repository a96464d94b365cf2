#include <gtest/gtest.h>

#include "core/ViewGuess.h"

using namespace QuenbyServer;

namespace {

const FilmFacts kWide{.width = 1920, .height = 1080};
const FilmFacts kTwoToOne{.width = 3840, .height = 1920};
const FilmFacts kSpherical{.width = 1920, .height = 1080, .spherical = true};
const FilmFacts kSaysFlat{.width = 3840, .height = 1920, .stereo = StereoLayout::None};
const FilmFacts kSaysTopBottom{.width = 1920, .height = 1920, .stereo = StereoLayout::TopBottom};
const FilmFacts kSaysSideBySide{.width = 3840, .height = 960, .stereo = StereoLayout::SideBySide};
const FilmFacts kSquare{.width = 2048, .height = 2048};
const FilmFacts kSaysHalf{.width = 1920, .height = 1080, .spherical = true, .projection = Projection::HalfSphere};
const FilmFacts kSaysHalfSideBySide{.width = 1920,
                                    .height = 1080,
                                    .spherical = true,
                                    .projection = Projection::HalfSphere,
                                    .stereo = StereoLayout::SideBySide};
const FilmFacts kSaysFisheye{.width = 3840, .height = 1920, .spherical = true, .projection = Projection::Fisheye};
const FilmFacts kSaysCubemap{.width = 3072, .height = 2048, .spherical = true, .projection = Projection::Cubemap};
const FilmFacts kSaysSphere{.width = 1920, .height = 1080, .spherical = true, .projection = Projection::Sphere};

struct GuessCase {
    const char* fileName;
    FilmFacts facts;
    ViewType view;
};

TEST(ViewGuessTest, NameTokensAndStreamData) {
    const GuessCase cases[] = {
        {"night-train.mp4", kWide, ViewType::Flat},
        {"night-train_360.mp4", kWide, ViewType::Mono360},
        {"night-train.mp4", kTwoToOne, ViewType::Mono360},
        {"night-train.mp4", kSpherical, ViewType::Mono360},
        {"Harbour_360_TB.mp4", kWide, ViewType::Stereo360},
        {"harbour_OU.mp4", kWide, ViewType::Stereo360},
        {"harbour-3dv.mkv", kWide, ViewType::Stereo360},
        {"harbour_LR.mp4", kWide, ViewType::Stereo360SideBySide},
        {"Harbour.SBS.360.mp4", kWide, ViewType::Stereo360SideBySide},
        {"harbour 3DH.mp4", kTwoToOne, ViewType::Stereo360SideBySide},
        {"harbour_Lr.mp4", kWide, ViewType::Stereo360SideBySide},
        // Tokens count only as whole parts of the name.
        {"outback_sbsx_world.mp4", kWide, ViewType::Flat},
        {"tbilisi_3600.mp4", kWide, ViewType::Flat},
        {"night-train.360.mp4", kWide, ViewType::Mono360},
        // What the streams say about stereo beats the name.
        {"harbour_360_TB.mp4", kSaysSideBySide, ViewType::Stereo360SideBySide},
        {"harbour_TB.mp4", kSaysFlat, ViewType::Mono360},
        {"harbour.mp4", kSaysTopBottom, ViewType::Stereo360},
        // 180°: mono in a square frame, side by side in two squares, or as the name says.
        {"canyon_180.mp4", kSquare, ViewType::Mono180},
        {"canyon_VR180.mp4", kTwoToOne, ViewType::Stereo180SideBySide},
        {"canyon_180_SBS.mp4", kWide, ViewType::Stereo180SideBySide},
        {"canyon_180_TB.mp4", kTwoToOne, ViewType::Stereo180TopBottom},
        {"canyon_fisheye.mp4", kTwoToOne, ViewType::Fisheye180SideBySide},
        {"canyon_eac.mp4", FilmFacts{3072, 2048}, ViewType::Cubemap},
        // 3D on the flat screen; a 2:1 frame does not make it 360°, a "360" token does.
        {"canyon_3D_SBS.mp4", kWide, ViewType::FlatSideBySide},
        {"canyon_3D_TB.mp4", kTwoToOne, ViewType::FlatTopBottom},
        {"canyon_3D.mp4", kWide, ViewType::Flat},
        {"canyon_3D_SBS_360.mp4", kWide, ViewType::Stereo360SideBySide},
        // The metadata's projection beats the name's, and its stereo mode the name's.
        {"canyon_360.mp4", kSaysHalf, ViewType::Mono180},
        {"canyon_180_TB.mp4", kSaysHalfSideBySide, ViewType::Stereo180SideBySide},
        {"canyon_180.mp4", kSaysSphere, ViewType::Mono360},
        {"canyon.mp4", kSaysFisheye, ViewType::Fisheye180SideBySide},
        {"canyon_180.mp4", kSaysCubemap, ViewType::Cubemap},
        {"canyon_3D_SBS.mp4", kSpherical, ViewType::Stereo360SideBySide},
        // Sizes no film has, from an odd probe answer: no 2:1 frame, and no overflow finding one.
        {"night-train.mp4", FilmFacts{-1184856186, 1555555555}, ViewType::Flat},
    };
    for (const GuessCase& testCase : cases) {
        EXPECT_EQ(ViewGuess::Guess(testCase.fileName, testCase.facts), testCase.view)
            << testCase.fileName << " guessed " << ToString(ViewGuess::Guess(testCase.fileName, testCase.facts));
    }
}

TEST(ViewGuessTest, TitlesLeaveOutViewTokens) {
    const std::pair<const char*, const char*> cases[] = {
        {"harbour_lights_360_TB.mp4", "harbour lights"}, {"Café du Port-LR.mkv", "Café du Port"},
        {"Director's Cut.mp4", "Director's Cut"},        {"360_TB.mp4", "360_TB"},
        {"canyon_VR180_3D_SBS.mp4", "canyon"},           {"canyon-fisheye.eac.mp4", "canyon"},
    };
    for (const auto& [fileName, title] : cases) EXPECT_EQ(ViewGuess::TitleOf(fileName), title) << fileName;
}

}  // namespace
