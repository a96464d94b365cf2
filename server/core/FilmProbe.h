#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace QuenbyServer {

// How a film's frame holds the two eyes of a stereo picture, as its metadata says.
enum class StereoLayout { None, TopBottom, SideBySide };

// The picture's projection, as its spherical metadata says: equirectangular over the whole sphere
// or its front half, two fisheye circles, or a cubemap.
enum class Projection { Sphere, HalfSphere, Fisheye, Cubemap };

// What ffprobe tells of a film's first video stream that bears on its view type, and of its first
// sound stream.
struct FilmFacts {
    int width = 0;
    int height = 0;
    bool spherical = false;                     // spherical mapping side data
    std::optional<Projection> projection = {};  // its projection, when it names one we know
    std::optional<StereoLayout> stereo = {};    // stereo 3D side data, when the film has some
    bool still = false;                         // one picture only: an image file or a one-frame film
    bool ambisonic = false;  // four channels that the spatial-audio metadata marks as first-order ambisonic
    double duration = 0;     // seconds, as the container says; 0 when it does not
};

// Reads a film's facts with ffprobe (run through ToolRun).
class FilmProbe {
public:
    // Throws, naming the film, when ffprobe cannot read it or it has no video stream (a cover
    // picture of a sound file is none).
    static FilmFacts Probe(const std::filesystem::path& film);

    // The facts in ffprobe's JSON answer (-print_format json -show_streams -show_format) for `film`.
    // The video stream is the first of codec type "video" (the first stream when none names its
    // type), the sound stream the first of type "audio".
    static FilmFacts Parse(const std::string& ffprobeJson, const std::filesystem::path& film);
};

}  // namespace QuenbyServer
