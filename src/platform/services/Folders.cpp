#include "platform/services/Folders.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace Quenby::Platform {

namespace {
// A relative value of an XDG variable is not valid and is ignored, as the base directory rules say.
std::filesystem::path XdgBase(const char* variable, const char* homeFallback) {
    const char* value = std::getenv(variable);
    if (value && std::filesystem::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::absolute(home && *home ? home : "/tmp") / homeFallback;
}
}  // namespace

Folders Folders::FromEnvironment() {
    return {XdgBase("XDG_DATA_HOME", ".local/share") / "quenby", XdgBase("XDG_CACHE_HOME", ".cache") / "quenby",
            XdgBase("XDG_CONFIG_HOME", ".config") / "quenby" / "settings.json",
            XdgBase("XDG_STATE_HOME", ".local/state") / "quenby", XdgBase("XDG_PICTURES_DIR", "Pictures")};
}

Folders Folders::Under(const std::filesystem::path& dir) {
    std::filesystem::path root = std::filesystem::absolute(dir).lexically_normal();
    if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();  // no trailing "/"
    return {root, root / "cache", root / "settings.json", root / "state", root / "pictures"};
}

void Folders::Create() const {
    for (const auto& dir : {persistentData, temporaryCache, settingsFile.parent_path(), state}) {
        if (dir.empty()) continue;  // a folder not given
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) throw std::runtime_error("cannot create folder " + dir.string() + ": " + error.message());
    }
}

}  // namespace Quenby::Platform
