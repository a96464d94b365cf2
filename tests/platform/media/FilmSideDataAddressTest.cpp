// A film's side data read from its https:// address before it opens: over verified TLS from the
// loopback server, and none (the film then opens as its name tells) when the address is not
// trusted, redirects to anything but https, or does not answer within the bounds.

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "platform/media/FilmSideData.h"
#include "support/EngineFixture.h"
#include "support/EntityFixture.h"
#include "support/LoopbackHttpsServer.h"
#include "support/Process.h"
#include "support/SideDataFilm.h"

namespace Quenby::Testing {
namespace {

using Platform::FilmProjection, Platform::FilmSideData, Platform::FilmStereo;

class FilmSideDataAddress : public EngineFixture {
protected:
    // A 1 s film without side data, then a copy of it named `name` with the side data given.
    std::filesystem::path Film(const std::string& name, std::optional<FilmProjection> projection,
                               std::optional<FilmStereo> stereo) {
        const auto plain = Dir() / "plain.mp4";
        if (!std::filesystem::exists(plain)) {
            const ProcessResult made =
                RunProcess("/usr/bin/ffmpeg",
                           {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc2=s=128x64:r=24:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", plain.string()});
            EXPECT_EQ(made.exitCode, 0) << made.err;
        }
        const auto film = Dir() / name;
        WriteSideDataFilm(plain, film, projection, stereo);
        return film;
    }
    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // `film` (an .mp4) with a box of `padding` bytes to skip before its header, as a film whose
    // header follows its pictures.
    static std::string HeaderLast(const std::string& film, std::uint32_t padding) {
        std::size_t at = 0;
        while (at + 8 <= film.size() && film.compare(at + 4, 4, "moov") != 0) {
            const auto byte = [&](std::size_t i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(film[at + i]));
            };
            at += byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        }
        EXPECT_LT(at, film.size()) << "no header box";
        std::string box(padding, '\0');
        for (int i = 0; i < 4; ++i) box[static_cast<std::size_t>(i)] = static_cast<char>(padding >> (24 - 8 * i));
        box.replace(4, 4, "free");
        return film.substr(0, at) + box + film.substr(at);
    }

    LoopbackHttpsServer server;
};

TEST_F(FilmSideDataAddress, ReadOverVerifiedTls) {
    struct Case {
        const char* name;
        std::optional<FilmProjection> projection;
        std::optional<FilmStereo> stereo;
    };
    const Case cases[] = {
        {"a.mp4", FilmProjection::HalfSphere, FilmStereo::SideBySide},
        {"b.mkv", FilmProjection::Cubemap, std::nullopt},
        {"c.mp4", std::nullopt, FilmStereo::TopBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route(std::string("/") + c.name,
                     LoopbackReply::Bytes(Bytes(Film(c.name, c.projection, c.stereo)), "video/mp4"));
        const FilmSideData read =
            FilmSideData::ReadAddress(server.Url(std::string("/") + c.name), server.CaFile().string());
        EXPECT_EQ(read.projection, c.projection);
        EXPECT_EQ(read.spherical, c.projection.has_value());
        EXPECT_EQ(read.stereo, c.stereo);
    }
}

TEST_F(FilmSideDataAddress, NoneWhereTheAddressIsNotReadSafely) {
    const auto film = Film("half.mp4", FilmProjection::HalfSphere, FilmStereo::SideBySide);
    server.Route("/half.mp4", LoopbackReply::Bytes(Bytes(film), "video/mp4"));
    server.Route("/to-file.mp4", LoopbackReply::Redirect("file://" + film.string()));
    struct Case {
        const char* what;
        std::string address;
        std::string caFile;
    };
    const Case cases[] = {
        {"a certificate not trusted", server.Url("/half.mp4"), ""},
        {"a redirect to a file", server.Url("/to-file.mp4"), server.CaFile().string()},
        {"not an https address", "file://" + film.string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FilmSideData read = FilmSideData::ReadAddress(c.address, c.caFile);
        EXPECT_FALSE(read.spherical);
        EXPECT_FALSE(read.stereo);
    }
}

// A server that does not answer, or sends more than the bytes allowed without a header (the
// limit is checked before each read of the network), is given up with a line that says so.
TEST_F(FilmSideDataAddress, TheReadStopsAtItsBounds) {
    const auto film = Film("half.mp4", FilmProjection::HalfSphere, FilmStereo::SideBySide);
    server.Route("/held.mp4", LoopbackReply::Bytes(Bytes(film), "video/mp4").Held());
    server.Route("/noise.mp4", LoopbackReply::Bytes(std::string(4 << 20, '\x5a'), "video/mp4"));
    const Platform::FilmNetworkBounds bounds{std::chrono::milliseconds(1500), 256 << 10};
    for (const char* path : {"/held.mp4", "/noise.mp4"}) {
        SCOPED_TRACE(path);
        FilmSideData read;
        const std::vector<std::string> log =
            LogLinesOf([&] { read = FilmSideData::ReadAddress(server.Url(path), server.CaFile().string(), bounds); });
        EXPECT_FALSE(read.spherical);
        EXPECT_THAT(
            log, ::testing::Contains(::testing::HasSubstr("its header was not read within 1500 ms and 262144 bytes")));
    }
}

// A header after 32 MB of pictures is reached with ranged requests, within the usual 16 MB.
TEST_F(FilmSideDataAddress, AHeaderAfterThePicturesIsReachedByRanges) {
    const auto film = Film("half.mp4", FilmProjection::HalfSphere, FilmStereo::SideBySide);
    server.Route("/late.mp4", LoopbackReply::Bytes(HeaderLast(Bytes(film), 32 << 20), "video/mp4"));
    const FilmSideData read = FilmSideData::ReadAddress(server.Url("/late.mp4"), server.CaFile().string());
    EXPECT_EQ(read.projection, FilmProjection::HalfSphere);
    EXPECT_EQ(read.stereo, FilmStereo::SideBySide);
}

}  // namespace
}  // namespace Quenby::Testing
