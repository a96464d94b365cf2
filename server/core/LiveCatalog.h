#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/Catalog.h"

namespace QuenbyServer {

class MediaLibrary;

// The catalog the server offers now, taken again from catalog.json without a restart: a new file
// is checked by the catalog's own loader and swapped in whole, while a file that does not load is
// refused with a log line and the catalog in use stays. Readers hold a snapshot, so a swap never
// changes a catalog under an answer being built; its generation tells cached answers apart. Safe
// to call from many threads at once.
class LiveCatalog {
public:
    struct Snapshot {
        std::shared_ptr<const Catalog> catalog;
        std::uint64_t generation = 0;
    };

    // Loads the file; throws as Catalog::Load does.
    LiveCatalog(std::filesystem::path file, const MediaLibrary& media);

    Snapshot Current() const;

    // Loads the file again when its time, size or inode changed since it was last read; true when a new
    // catalog was swapped in. A film file replaced on disk gives the same catalog a new generation,
    // since the records name the version of each film's file.
    bool ReloadIfChanged();

    const std::filesystem::path& File() const { return m_file; }

private:
    // A file replaced by a rename is a new inode, which shows even where its time and size are the
    // same as the old one's (a coarse clock, an edit that keeps the length).
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };

    Stamp StampNow() const;

    const std::filesystem::path m_file;
    const MediaLibrary& m_media;
    std::mutex m_reloadMutex;    // one reload at a time
    Stamp m_loaded;              // under m_reloadMutex
    std::string m_filmVersions;  // under m_reloadMutex
    mutable std::mutex m_mutex;
    Snapshot m_current;
};

}  // namespace QuenbyServer
