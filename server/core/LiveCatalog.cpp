/*
 * Keeps a loaded catalog in memory and replaces it when its file changes. ReloadIfChanged compares
 * the file's stamp with the last one read, loads a changed file aside and then swaps the snapshot.
 * m_reloadMutex is taken before m_mutex, and m_mutex is held only to copy or swap the snapshot, so
 * readers do not wait for a load.
 */
#include "core/LiveCatalog.h"

#include <sys/stat.h>

#include "core/ServerLog.h"

namespace QuenbyServer {

LiveCatalog::LiveCatalog(std::filesystem::path file, const MediaLibrary& media)
    : m_file(std::move(file)), m_media(media) {
    // The stamp is taken before the load: a file changed during the load then differs from it and
    // is read again next time.
    m_loaded = StampNow();
    m_current = Snapshot{std::make_shared<const Catalog>(Catalog::Load(m_file, m_media)), 1};
    m_filmVersions = m_current.catalog->FilmVersions();
}

LiveCatalog::Snapshot LiveCatalog::Current() const {
    const std::lock_guard lock(m_mutex);
    return m_current;
}

LiveCatalog::Stamp LiveCatalog::StampNow() const {
    struct stat status {};
    std::error_code error;
    Stamp stamp{std::filesystem::last_write_time(m_file, error), 0, 0};
    if (error || ::stat(m_file.c_str(), &status) != 0) {
        // An unreadable file gets the empty stamp, so its disappearance counts as one change and
        // its return as another.
        return Stamp{};
    }
    stamp.size = static_cast<std::uintmax_t>(status.st_size);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    return stamp;
}

bool LiveCatalog::ReloadIfChanged() {
    const std::lock_guard reloading(m_reloadMutex);
    const Stamp stamp = StampNow();
    if (stamp == m_loaded) {
        const Snapshot current = Current();
        std::string versions = current.catalog->FilmVersions();
        if (versions == m_filmVersions) {
            return false;
        }
        m_filmVersions = std::move(versions);
        const std::lock_guard lock(m_mutex);
        // The same catalog under a higher generation; the return value stays false because no new
        // catalog came in.
        m_current = Snapshot{current.catalog, m_current.generation + 1};
        ServerLog::Write("quenby-server: a film file of " + m_file.string() +
                         " changed, its address names the new version");
        return false;
    }
    // A refused file is not tried again until it changes once more.
    m_loaded = stamp;
    std::shared_ptr<const Catalog> loaded;
    try {
        loaded = std::make_shared<const Catalog>(Catalog::Load(m_file, m_media));
    } catch (const std::exception& refused) {
        ServerLog::Write(std::string("quenby-server: the changed catalog is refused, the one in use stays: ") +
                         refused.what());
        return false;
    }
    m_filmVersions = loaded->FilmVersions();
    const std::lock_guard lock(m_mutex);
    m_current = Snapshot{std::move(loaded), m_current.generation + 1};
    ServerLog::Write("quenby-server: catalog " + m_file.string() + " taken again, " +
                     std::to_string(m_current.catalog->Size()) + " contents");
    return true;
}

}  // namespace QuenbyServer
