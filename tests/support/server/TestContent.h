#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "support/server/TempFolder.h"

// A small content folder in a temporary folder: catalog.json, a few media files of known bytes and
// a throwaway certificate in tls/, laid out as quenby-server expects.
//
// Contents: 1 "Night Train" (flat, #live #highlights), 2 "Harbour Lights (Director's Cut)"
// (stereo 360°, #livevr, a file name with spaces, an apostrophe and parentheses), 3 "Alpine
// Ridge" (mono 360°, #live, owner 153), 4 "Poster" (#poster #highlights). Owner 152 unless said.
class TestContent {
public:
    static constexpr const char* kFilm = "films/night-train.mp4";
    static constexpr const char* kOddFilm = "films/Harbour Lights (Director's Cut).mp4";
    static constexpr const char* kThumbnail = "thumbs/night-train.jpg";
    static constexpr std::size_t kFilmSize = 200000;

    TestContent();

    // Why films cannot be made here (no ffmpeg on the machine), or nothing: tests that make or
    // probe real films skip with it.
    static std::optional<std::string> MissingFfmpeg();

    const std::filesystem::path& Dir() const { return m_folder.Path(); }
    std::filesystem::path CaFile() const { return Dir() / "tls" / "server.pem"; }
    std::filesystem::path MediaFile(const std::string& relative) const { return Dir() / "media" / relative; }

    void WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;
    void WriteCatalog(const std::string& json) const;

    // `size` bytes of a pattern that differs per `seed`, so a wrong offset shows.
    static std::string Bytes(std::size_t size, int seed);

private:
    TempFolder m_folder;
};
