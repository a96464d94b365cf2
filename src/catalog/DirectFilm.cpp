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

bool DirectFilm::Names(const std::string& argument) {
    std::error_code error;
    return IsHttpsFilm(argument) || std::filesystem::is_regular_file(argument, error);
}

DirectFilm DirectFilm::Of(const std::string& argument) {
    DirectFilm film;
    std::string address, name;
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
        address = LocalCache::LocalFileUrl(path.string());
        name = path.filename().string();
    }
    const std::size_t slash = address.substr(0, address.find_first_of("?#")).rfind('/');
    film.folder = address.substr(0, slash + 1);
    film.fileName = address.substr(slash + 1);
    film.title = std::filesystem::path(name).stem().string();
    film.layout = LayoutOfName(name);
    return film;
}

}  // namespace Quenby
