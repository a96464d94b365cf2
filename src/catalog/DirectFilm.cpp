#include "catalog/DirectFilm.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "net/LocalCache.h"

namespace Quenby {

namespace {

std::set<std::string> TokensOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    std::set<std::string> tokens;
    std::string token;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!token.empty()) {
            tokens.insert(token);
            token.clear();
        }
    }
    if (!token.empty()) tokens.insert(token);
    return tokens;
}

// The last part of an address's path, without its query and fragment.
std::string FileNameOfAddress(const std::string& address) {
    const std::string path = address.substr(0, address.find_first_of("?#"));
    return path.substr(path.rfind('/') + 1);
}

// An https:// address with a host and a file name.
bool IsHttpsFilm(const std::string& argument) {
    if (!argument.starts_with("https://")) return false;
    const std::string rest = argument.substr(8);
    const std::size_t slash = rest.find('/');
    return slash != std::string::npos && slash > 0 && !FileNameOfAddress(argument).empty();
}

}  // namespace

std::optional<ViewLayout> DirectFilm::LayoutOfName(std::string_view fileName) {
    const std::set<std::string> tokens = TokensOf(fileName);
    auto any = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return tokens.contains(n); });
    };
    const bool topBottom = any({"tb", "ou", "3dv"});
    const bool sideBySide = any({"lr", "sbs", "3dh"});
    const bool stereo = topBottom || sideBySide;
    if (any({"fisheye"})) return ViewLayout{ViewType::Fisheye180, true};
    if (any({"eac"})) return ViewLayout{ViewType::Cubemap360, false};
    if (any({"180", "vr180"})) return ViewLayout{stereo ? ViewType::Stereo180 : ViewType::Mono180, sideBySide};
    if (any({"3d"})) return stereo ? std::optional(ViewLayout{ViewType::Flat3D, sideBySide}) : std::nullopt;
    if (stereo) return ViewLayout{ViewType::Stereo360, sideBySide};
    if (any({"360"})) return ViewLayout{ViewType::Mono360, false};
    return std::nullopt;
}

std::optional<ViewLayout> DirectFilm::LayoutOfSideData(const Platform::FilmSideData& sideData) {
    using Platform::FilmProjection, Platform::FilmStereo;
    const bool stereo = sideData.stereo && *sideData.stereo != FilmStereo::Mono;
    const bool sideBySide = sideData.stereo == FilmStereo::SideBySide;
    if (!sideData.projection) {
        // A spherical picture of a projection the player does not show is no flat 3D film either.
        if (sideData.spherical || !stereo) return std::nullopt;
        return ViewLayout{ViewType::Flat3D, sideBySide};
    }
    switch (*sideData.projection) {
        case FilmProjection::Sphere:
            return ViewLayout{stereo ? ViewType::Stereo360 : ViewType::Mono360, sideBySide};
        case FilmProjection::HalfSphere:
            return ViewLayout{stereo ? ViewType::Stereo180 : ViewType::Mono180, sideBySide};
        case FilmProjection::Cubemap:
            return ViewLayout{ViewType::Cubemap360, false};
    }
    return std::nullopt;
}

bool DirectFilm::Names(const std::string& argument) {
    std::error_code error;
    return IsHttpsFilm(argument) || std::filesystem::is_regular_file(argument, error);
}

std::optional<std::string> DirectFilm::FirstFilm(const std::vector<std::string>& paths) {
    const auto film = std::find_if(paths.begin(), paths.end(), Names);
    return film == paths.end() ? std::nullopt : std::optional(*film);
}

DirectFilm DirectFilm::Of(const std::string& argument, const std::string& caFile) {
    DirectFilm film;
    std::string address, name, localPath;
    if (IsHttpsFilm(argument)) {
        address = argument;
        name = FileNameOfAddress(address);
    } else if (argument.starts_with("https://")) {
        throw std::runtime_error("cannot open the film \"" + argument + "\": the address names no file");
    } else {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(argument, error).lexically_normal();
        if (error || !std::filesystem::is_regular_file(path, error))
            throw std::runtime_error("cannot open the film \"" + argument + "\": no such file");
        localPath = path.string();
        address = LocalCache::LocalFileUrl(localPath);
        name = path.filename().string();
    }
    const std::size_t slash = address.substr(0, address.find_first_of("?#")).rfind('/');
    film.folder = address.substr(0, slash + 1);
    film.fileName = address.substr(slash + 1);
    film.title = std::filesystem::path(name).stem().string();
    film.layout = LayoutOfSideData(localPath.empty() ? Platform::FilmSideData::ReadAddress(address, caFile)
                                                     : Platform::FilmSideData::Read(localPath));
    if (film.layout) {
        film.layoutSource = "side data";
    } else if ((film.layout = LayoutOfName(name))) {
        film.layoutSource = "name";
    }
    return film;
}

}  // namespace Quenby
