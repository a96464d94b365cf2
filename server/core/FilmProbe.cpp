#include "core/FilmProbe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/ToolRun.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::json;

// A member that ffprobe writes as a whole number (sizes, flags), or 0 when it is missing, of
// another type or out of range: the facts are hints, and an odd answer must not stop an import.
int Number(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return 0;
    const auto number = found->get<std::int64_t>();
    return number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()
               ? 0
               : static_cast<int>(number);
}

// A member that ffprobe writes as text, or "" when it is missing or of another type.
std::string Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The stereo 3D side data's "type"; a layout with the right eye first ("inverted") is not one the
// catalog can describe, nor are frame-sequential or interleaved ones.
std::optional<StereoLayout> StereoOf(const Json& sideData) {
    if (Number(sideData, "inverted") != 0) return std::nullopt;
    const std::string type = Text(sideData, "type");
    if (type == "2D") return StereoLayout::None;
    if (type == "top and bottom") return StereoLayout::TopBottom;
    if (type == "side by side") return StereoLayout::SideBySide;
    return std::nullopt;
}

// The spherical mapping side data's projection. A tiled equirectangular frame covers
// width / (width + left + right) of the full circle, its bounds being the pixels cut off each side:
// a half one is a 180° film.
std::optional<Projection> ProjectionOf(const Json& sideData, int width) {
    const std::string projection = Text(sideData, "projection");
    if (projection == "equirectangular") return Projection::Sphere;
    if (projection == "half equirectangular") return Projection::HalfSphere;
    if (projection == "fisheye") return Projection::Fisheye;
    if (projection == "cubemap") return Projection::Cubemap;
    if (projection == "tiled equirectangular") {
        const std::int64_t cut = std::int64_t{Number(sideData, "bound_left")} + Number(sideData, "bound_right");
        if (width <= 0 || cut < 0) return std::nullopt;
        const double degrees = 360.0 * width / static_cast<double>(width + cut);
        if (degrees > 350) return Projection::Sphere;
        if (degrees > 170 && degrees < 190) return Projection::HalfSphere;
    }
    return std::nullopt;
}

}  // namespace

FilmFacts FilmProbe::Probe(const std::filesystem::path& film) {
    // "file:" keeps a name that looks like a protocol or an option ("http:…", "-…") a plain file.
    const ToolRun::Result probe = ToolRun::Run({"ffprobe", "-v", "error", "-print_format", "json", "-show_streams",
                                                "-show_format", "file:" + std::filesystem::absolute(film).string()});
    if (probe.exitCode != 0) {
        throw std::runtime_error("ffprobe cannot read the film " + film.string() + ": " + probe.errors);
    }
    return Parse(probe.output, film);
}

FilmFacts FilmProbe::Parse(const std::string& ffprobeJson, const std::filesystem::path& film) {
    const Json answer = Json::parse(ffprobeJson, nullptr, false);
    const Json* video = nullptr;
    const Json* audio = nullptr;
    if (answer.is_object() && answer.contains("streams") && answer["streams"].is_array()) {
        for (const Json& stream : answer["streams"]) {
            if (!stream.is_object()) continue;
            const std::string type = Text(stream, "codec_type");
            if (!video && (type == "video" || (type.empty() && !stream.contains("codec_type")))) video = &stream;
            if (!audio && type == "audio") audio = &stream;
        }
    }
    if (!video) throw std::runtime_error("the film " + film.string() + " has no video stream");
    const Json& stream = *video;
    if (stream.contains("disposition") && stream["disposition"].is_object() &&
        Number(stream["disposition"], "attached_pic") == 1) {
        throw std::runtime_error("the film " + film.string() + " has no video stream, only a cover picture");
    }
    FilmFacts facts;
    // Image files come through ffmpeg's image readers ("image2", "png_pipe", "jpeg_pipe", ...).
    const std::string format =
        answer.contains("format") && answer["format"].is_object() ? Text(answer["format"], "format_name") : "";
    facts.still = format == "image2" || format.ends_with("_pipe") || Text(stream, "nb_frames") == "1";
    if (!facts.still && answer.contains("format") && answer["format"].is_object()) {
        // ffprobe writes the length as a decimal text ("12.000000").
        const std::string length = Text(answer["format"], "duration");
        char* end = nullptr;
        const double seconds = std::strtod(length.c_str(), &end);
        if (!length.empty() && end && *end == '\0' && std::isfinite(seconds) && seconds > 0) facts.duration = seconds;
    }
    facts.width = Number(stream, "width");
    facts.height = Number(stream, "height");
    if (stream.contains("side_data_list") && stream["side_data_list"].is_array()) {
        for (const Json& sideData : stream["side_data_list"]) {
            if (!sideData.is_object()) continue;
            const std::string type = Text(sideData, "side_data_type");
            if (type == "Spherical Mapping") {
                facts.spherical = true;
                facts.projection = ProjectionOf(sideData, facts.width);
            }
            if (type == "Stereo 3D") facts.stereo = StereoOf(sideData);
        }
    }
    // ffprobe names the channel layout "ambisonic 1" when the spatial-audio metadata marks the
    // track as first-order ambisonic.
    facts.ambisonic =
        audio && Number(*audio, "channels") == 4 && Text(*audio, "channel_layout").starts_with("ambisonic 1");
    return facts;
}

}  // namespace QuenbyServer
