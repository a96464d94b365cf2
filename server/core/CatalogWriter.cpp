#include "core/CatalogWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Catalog.h"
#include "core/MediaLibrary.h"

namespace QuenbyServer {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

[[noreturn]] void FailWithErrno(const std::string& what, const fs::path& file) {
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

// The exclusive lock of the folder's catalog, held for the scope.
class CatalogLock {
public:
    explicit CatalogLock(const fs::path& lockFile)
        : m_fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_fd < 0) FailWithErrno("cannot open the catalog's lock", lockFile);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(m_fd);
                errno = error;
                FailWithErrno("cannot lock", lockFile);
            }
        }
    }
    CatalogLock(const CatalogLock&) = delete;
    CatalogLock& operator=(const CatalogLock&) = delete;
    ~CatalogLock() { ::close(m_fd); }

private:
    int m_fd;
};

// The new catalog's file beside the old one, removed again unless it took the old one's place.
class TemporaryCatalog {
public:
    explicit TemporaryCatalog(const fs::path& catalogFile)
        : m_path((catalogFile.parent_path() / ".catalog.json.XXXXXX").string()), m_fd(::mkstemp(m_path.data())) {
        if (m_fd < 0) FailWithErrno("cannot write a new catalog beside", catalogFile);
    }
    TemporaryCatalog(const TemporaryCatalog&) = delete;
    TemporaryCatalog& operator=(const TemporaryCatalog&) = delete;
    ~TemporaryCatalog() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_renamed) ::unlink(m_path.c_str());
    }

    const std::string& Path() const { return m_path; }

    void Write(const std::string& text, mode_t mode) {
        const bool written = ::fchmod(m_fd, mode) == 0 &&
                             ::write(m_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                             ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!written || !closed) FailWithErrno("cannot write", m_path);
    }

    void RenameOver(const fs::path& catalogFile) {
        if (::rename(m_path.c_str(), catalogFile.c_str()) != 0) FailWithErrno("cannot replace", catalogFile);
        m_renamed = true;
    }

private:
    std::string m_path;
    int m_fd;
    bool m_renamed = false;
};

}  // namespace

CatalogWriter::CatalogWriter(const fs::path& contentDir)
    : m_file(contentDir / "catalog.json"), m_lockFile(contentDir / ".catalog.lock"), m_mediaDir(contentDir / "media") {}

Json CatalogWriter::Read() const {
    if (!fs::exists(m_file)) {
        return Json{{"owner_id", Catalog::kDefaultOwnerId}, {"contents", Json::array()}};
    }
    Catalog::Load(m_file, MediaLibrary(m_mediaDir));
    std::ifstream stream(m_file);
    return Json::parse(stream);
}

void CatalogWriter::Change(const Edit& edit) const {
    const CatalogLock lock(m_lockFile);
    Json catalog = Read();
    edit(catalog);
    TemporaryCatalog temporary(m_file);
    struct stat old {};
    const mode_t mode = ::stat(m_file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    temporary.Write(catalog.dump(2) + "\n", mode);
    try {
        Catalog::Load(temporary.Path(), MediaLibrary(m_mediaDir));
    } catch (const std::runtime_error& failure) {
        throw CatalogRefused("the new catalog for " + m_file.string() + " would not load: " + failure.what());
    }
    temporary.RenameOver(m_file);
}

}  // namespace QuenbyServer
