#pragma once
// Where the application keeps its files: the persistent data folder, the temporary cache folder
// and the stored-settings file. Both ways of making them give absolute paths, so that addresses
// and paths built from them do not depend on the working folder (a file address of a relative
// path would name a file under "/").

#include <filesystem>

namespace Quenby::Platform {

struct Folders {
    std::filesystem::path persistentData;
    std::filesystem::path temporaryCache;
    std::filesystem::path settingsFile;
    std::filesystem::path state;     // the window's log
    std::filesystem::path pictures;  // where a shared picture is also saved

    // The XDG base directories: $XDG_DATA_HOME/quenby, $XDG_CACHE_HOME/quenby,
    // $XDG_CONFIG_HOME/quenby/settings.json and $XDG_STATE_HOME/quenby (with the usual fall-backs
    // under $HOME; a relative value of a variable is ignored); pictures in $XDG_PICTURES_DIR,
    // else ~/Pictures.
    static Folders FromEnvironment();
    // Everything under one folder: DIR (persistent data), DIR/cache, DIR/settings.json,
    // DIR/state and DIR/pictures, with DIR made absolute against the working folder.
    static Folders Under(const std::filesystem::path& dir);

    // Creates the folders (pictures only when a picture is saved); throws std::runtime_error naming the folder that cannot be made.
    void Create() const;
};

}  // namespace Quenby::Platform
