#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace QuenbyServer {

class OpenFile;

// The files served under /media/: everything below the content folder's media/ folder, and
// nothing outside it — no "..", no absolute paths, no symbolic link that leads out.
class MediaLibrary {
public:
    // Throws when the folder does not exist.
    explicit MediaLibrary(const std::filesystem::path& root);
    ~MediaLibrary();
    MediaLibrary(const MediaLibrary&) = delete;
    MediaLibrary& operator=(const MediaLibrary&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // True when `relative` is a plain path below the root: segments separated by "/", none empty,
    // "." or "..", no backslash and no NUL.
    static bool IsPlainPath(std::string_view relative);

    // The regular file at `relative` below the root, or none when the path is not plain, names
    // nothing, or resolves (through links) to somewhere outside the root.
    std::optional<std::filesystem::path> Find(std::string_view relative) const;

    // The file Find() gives, opened; none where Find() gives none. Resolves the path in one step
    // that cannot leave the root, and takes the slower Find() only for a link by an absolute path
    // (which may still lead inside).
    std::shared_ptr<const OpenFile> Open(std::string_view relative) const;

    // The relative path as it appears in an address: each segment percent-encoded, keeping
    // letters, digits and -._~!'()* as they are, so a name such as film(1).mp4 stays readable.
    static std::string AddressPath(std::string_view relative);

    // The current version of the file at `relative` (OpenFile::Version), empty when there is no
    // regular file there. One status read, no opening: it is asked for every film of every list.
    std::string Version(std::string_view relative) const;

    static std::string ContentType(const std::filesystem::path& file);

private:
    std::filesystem::path m_root;
    int m_rootDescriptor = -1;
};

}  // namespace QuenbyServer
