#pragma once

#include <filesystem>
#include <string>

#include "core/ViewType.h"

namespace QuenbyServer {

// What `quenby-server --add-film` was given; empty members take the defaults.
struct FilmRequest {
    std::filesystem::path file{};
    std::string title{};  // default: the file name without its view tokens
    std::string tags{};   // separated by spaces or commas; default "#live" (flat) or "#livevr" (360°)
    std::string view{};   // a catalog view name; default: guessed from the file name and its streams
    std::string info{};
    // The name the film is stored and guessed under; default: the name of `file`.
    std::string fileName{};
    // `file` is an upload inside the content folder: moved into media/films/, not copied.
    bool moveFile = false;
};

// Adds a film of one's own to a content folder: copies it to media/films/ under a name no other
// film has, makes its thumbnail in media/thumbs/ with ffmpeg, and adds its content to
// catalog.json (made with the default owner when the folder has none) through CatalogWriter. On
// any failure the folder is left as it was and the error names the step and the file.
class FilmImport {
public:
    struct Added {
        int id = 0;
        std::string name;
        ViewType view = ViewType::Flat;
        std::string media;      // below media/
        std::string thumbnail;  // below media/
        std::filesystem::path catalogFile;
    };

    static Added Add(const std::filesystem::path& contentDir, const FilmRequest& request);

    // One line for the person who asked: what was added, and that a running server offers it
    // once it has seen the changed catalog.
    static std::string Describe(const Added& added);
};

}  // namespace QuenbyServer
