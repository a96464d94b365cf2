// A film opened directly: the layout its name tells, its address split as an item's, and what is
// not a film address.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "catalog/DirectFilm.h"

namespace Quenby {
namespace {

TEST(DirectFilm, TheNameTellsTheLayout) {
    struct Case {
        const char* name;
        std::optional<ViewLayout> layout;
    };
    const Case cases[] = {
        {"harbour_360.mp4", ViewLayout{ViewType::Mono360, false}},
        {"harbour_360_TB.mp4", ViewLayout{ViewType::Stereo360, false}},
        {"harbour-360-sbs.mkv", ViewLayout{ViewType::Stereo360, true}},
        {"harbour_LR.mp4", ViewLayout{ViewType::Stereo360, true}},
        {"canyon_180.mp4", ViewLayout{ViewType::Mono180, false}},
        {"canyon_VR180_SBS.mp4", ViewLayout{ViewType::Stereo180, true}},
        {"canyon.180.OU.mp4", ViewLayout{ViewType::Stereo180, false}},
        {"canyon_fisheye.mp4", ViewLayout{ViewType::Fisheye180, true}},
        {"Canyon EAC.webm", ViewLayout{ViewType::Cubemap360, false}},
        {"echoes_3D_SBS.mp4", ViewLayout{ViewType::Flat3D, true}},
        {"echoes_3D_3dv.mp4", ViewLayout{ViewType::Flat3D, false}},
        // Nothing said, or words that only contain a token.
        {"echoes_3D.mp4", std::nullopt},
        {"world-tour.mp4", std::nullopt},
        {"about1800.mp4", std::nullopt},
        // The extension is no token.
        {"film.eac", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ViewLayout> layout = DirectFilm::LayoutOfName(c.name);
        ASSERT_EQ(layout.has_value(), c.layout.has_value());
        if (!layout) continue;
        EXPECT_EQ(layout->view, c.layout->view);
        EXPECT_EQ(layout->sideBySide, c.layout->sideBySide);
    }
}

// Side data that say nothing the player shows leave the layout to the name; the layouts they do
// tell are played end to end in tests/e2e/DirectFilmTest.cpp.
TEST(DirectFilm, SideDataThatSayNothingShownLeaveTheLayoutOpen) {
    using Platform::FilmSideData, Platform::FilmStereo;
    const FilmSideData cases[] = {
        {},
        {.stereo = FilmStereo::Mono},
        // A spherical picture in a projection the player does not know is no flat 3D film.
        {.spherical = true, .stereo = FilmStereo::SideBySide},
    };
    for (const FilmSideData& sideData : cases) EXPECT_FALSE(DirectFilm::LayoutOfSideData(sideData));
}

TEST(DirectFilm, AnAddressKeepsItsQueryOutOfTheName) {
    // Nothing answers there: its side data are none, and its name tells the layout.
    const DirectFilm film = DirectFilm::Of("https://127.0.0.1:1/films/canyon_180.mp4?v=a/b");
    EXPECT_EQ(film.folder, "https://127.0.0.1:1/films/");
    EXPECT_EQ(film.fileName, "canyon_180.mp4?v=a/b");
    EXPECT_EQ(film.title, "canyon_180");
    ASSERT_TRUE(film.layout);
    EXPECT_EQ(film.layout->view, ViewType::Mono180);
}

TEST(DirectFilm, AFileBecomesAFileAddress) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quenby-direct-film";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "night #1_360.mp4";
    std::ofstream(file) << "x";
    const DirectFilm film = DirectFilm::Of(file.string());
    EXPECT_EQ(film.folder, "file://" + dir.string() + "/");
    EXPECT_EQ(film.fileName, "night %231_360.mp4");
    EXPECT_EQ(film.title, "night #1_360");
    EXPECT_TRUE(film.layout);
    EXPECT_TRUE(DirectFilm::Names(file.string()));
    std::filesystem::remove_all(dir);
}

TEST(DirectFilm, WhatNamesNoFilm) {
    for (const char* argument : {"https://cdn.example/", "https://cdn.example", "https:///film.mp4",
                                 "http://cdn.example/film.mp4", "/no/such/film.mp4", "quenby://content?id=3"}) {
        SCOPED_TRACE(argument);
        EXPECT_FALSE(DirectFilm::Names(argument));
        EXPECT_THROW(DirectFilm::Of(argument), std::runtime_error);
    }
}

}  // namespace
}  // namespace Quenby
