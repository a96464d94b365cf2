#include "support/server/TestContent.h"

#include <fstream>
#include <stdexcept>

#include "core/ToolRun.h"
#include "support/SelfSignedCertificate.h"

namespace {

constexpr const char* kCatalog = R"json({
  "owner_id": 152,
  "contents": [
    {"id": 1, "name": "Night Train", "view": "flat", "media": "films/night-train.mp4",
     "thumbnail": "thumbs/night-train.jpg", "tags": ["#live", "#highlights"], "info": "A night journey."},
    {"id": 2, "name": "Harbour Lights (Director's Cut)", "view": "stereo360",
     "media": "films/Harbour Lights (Director's Cut).mp4", "thumbnail": "thumbs/harbour.png", "tags": ["#livevr"],
     "audio": "ambix"},
    {"id": 3, "name": "Alpine Ridge", "view": "mono360", "media": "films/alpine.mp4",
     "thumbnail": "thumbs/night-train.jpg", "tags": ["#live"], "owner_id": 153},
    {"id": 4, "name": "Poster", "type": "IMAGE", "media": "posters/poster(1).jpg",
     "thumbnail": "posters/poster(1).jpg", "tags": ["#poster", "#highlights"]}
  ]
})json";

}  // namespace

TestContent::TestContent() {
    WriteFile(kFilm, Bytes(kFilmSize, 1));
    WriteFile(kOddFilm, Bytes(3000, 2));
    WriteFile("films/alpine.mp4", Bytes(1000, 3));
    WriteFile(kThumbnail, Bytes(500, 4));
    WriteFile("thumbs/harbour.png", Bytes(400, 5));
    WriteFile("posters/poster(1).jpg", Bytes(600, 6));
    WriteCatalog(kCatalog);
    std::filesystem::create_directories(Dir() / "tls");
    Quenby::Testing::SelfSignedCertificate::Write(Dir() / "tls" / "server.pem", Dir() / "tls" / "server.key");
}

void TestContent::WriteFile(const std::filesystem::path& relative, const std::string& bytes) const {
    const std::filesystem::path file = Dir() / "media" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary);
    stream << bytes;
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void TestContent::WriteCatalog(const std::string& json) const {
    std::ofstream stream(Dir() / "catalog.json");
    stream << json;
}

std::string TestContent::Bytes(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251 + static_cast<std::size_t>(seed) * 13) % 256);
    }
    return bytes;
}

std::optional<std::string> TestContent::MissingFfmpeg() {
    try {
        QuenbyServer::ToolRun::Run({"ffmpeg", "-version"});
        return std::nullopt;
    } catch (const std::runtime_error& missing) {
        return missing.what();
    }
}
