#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>

#include <nlohmann/json_fwd.hpp>

namespace QuenbyServer {

// A change whose result would not load: the old catalog stays, and the message says what is wrong.
class CatalogRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one way a content folder's catalog.json changes (`--add-film`, the console). A change runs
// under an exclusive lock on CONTENT/.catalog.lock, so that writers in this process and in others
// (an import on the command line, a second server on the same folder) take turns instead of
// losing each other's changes. It reads the catalog, checked with the server's own loader (a new
// one with the default owner when the folder has none), lets the edit change it, writes the result
// beside the old file, checks that with the loader too and only then renames it over the old file,
// keeping the old file's permissions (a result that would not load throws
// CatalogRefused). On any failure, an edit that throws included, the old
// catalog stays whole and the error names the file and the step. Safe to call from many threads.
class CatalogWriter {
public:
    using Edit = std::function<void(nlohmann::ordered_json& catalog)>;

    explicit CatalogWriter(const std::filesystem::path& contentDir);

    // The catalog as it is now, checked; throws when it does not load.
    nlohmann::ordered_json Read() const;

    void Change(const Edit& edit) const;

    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::filesystem::path m_lockFile;
    std::filesystem::path m_mediaDir;
};

}  // namespace QuenbyServer
