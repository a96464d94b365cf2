#pragma once
// What a film file says of its own picture: the projection in its spherical-video side data and
// the eyes' layout in its stereo side data, read from the container's header with libavformat.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Quenby::Platform {

// An equirectangular picture over the whole sphere or its front half, or a cubemap.
enum class FilmProjection { Sphere, HalfSphere, Cubemap };
// How the frame holds the eyes: one picture, or two top and bottom or side by side.
enum class FilmStereo { Mono, TopBottom, SideBySide };

// How much of a film on the network is read for its side data at most: a header that needs more
// is given up (none, and the log says so) rather than hold the film back.
struct FilmNetworkBounds {
    std::chrono::milliseconds time{5000};
    std::int64_t bytes = 16 << 20;
};

struct FilmSideData {
    // Whether the first video stream carries spherical side data at all.
    bool spherical = false;
    // Its projection, when it is one the player shows.
    std::optional<FilmProjection> projection;
    // The stereo side data's layout, when there is some the player shows (not the right eye
    // first, nor frame-sequential or interleaved eyes).
    std::optional<FilmStereo> stereo;

    // The side data of the film at `path`, a local file. A file libavformat cannot open, or one
    // without a video stream, has none: the film's failure to play says why, not this.
    static FilmSideData Read(const std::string& path);

    // The side data of the film at `address`, an https:// address, read with libavformat's ranged
    // requests over verified TLS (trusting `caFile` too, when given) and nothing but https, also
    // after a redirect. None when it cannot be read within `bounds`.
    static FilmSideData ReadAddress(const std::string& address, const std::string& caFile,
                                    FilmNetworkBounds bounds = FilmNetworkBounds());
};

}  // namespace Quenby::Platform
