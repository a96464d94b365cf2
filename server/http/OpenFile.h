#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

struct stat;

namespace QuenbyServer {

// A regular file held open for reading at any offset from any thread. Size and modification time
// are those of the opened file, so they describe the bytes read even when the path is replaced
// meanwhile.
class OpenFile {
public:
    // Throws, naming the file, when it cannot be opened.
    explicit OpenFile(const std::filesystem::path& file);
    // Takes over `descriptor`, open for reading on `file`.
    OpenFile(int descriptor, const std::filesystem::path& file);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    bool IsRegular() const { return m_regular; }
    std::uint64_t Size() const { return m_size; }
    std::time_t ModifiedSeconds() const { return m_modifiedSeconds; }

    // A validator that changes whenever the file is rewritten or replaced: size, modification time
    // to the nanosecond and inode.
    const std::string& EntityTag() const { return m_entityTag; }

    // The entity tag without its quotes: the version a media address names as "?v=".
    const std::string& Version() const { return m_version; }

    // The version of a file of this status.
    static std::string VersionOf(const struct stat& status);

    // Reads up to `length` bytes at `offset`; returns the count read, 0 at the end. Throws on a
    // read error.
    std::size_t Read(std::uint64_t offset, char* buffer, std::size_t length) const;

private:
    std::filesystem::path m_path;
    int m_descriptor = -1;
    bool m_regular = false;
    std::uint64_t m_size = 0;
    std::time_t m_modifiedSeconds = 0;
    std::string m_version;
    std::string m_entityTag;
};

}  // namespace QuenbyServer
