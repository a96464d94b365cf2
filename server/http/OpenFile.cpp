/*
 * Opens a file once and takes all facts about it from that one descriptor: size, time and version
 * from a single fstat during construction, bytes from positioned reads afterwards. The path
 * constructor opens the file and delegates to the descriptor constructor, which owns the
 * descriptor from its first step. A system call that fails for good becomes a runtime_error with
 * the path and the errno text.
 */
#include "http/OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace QuenbyServer {

namespace {

std::runtime_error Failure(const char* what, const std::filesystem::path& file) {
    return std::runtime_error(std::string("cannot ") + what + " " + file.string() + ": " + std::strerror(errno));
}

int OpenForReading(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw Failure("open", file);
    }
    return descriptor;
}

}  // namespace

OpenFile::OpenFile(const std::filesystem::path& file) : OpenFile(OpenForReading(file), file) {}

OpenFile::OpenFile(int descriptor, const std::filesystem::path& file) : m_path(file), m_descriptor(descriptor) {
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        // The failure is built first because close may overwrite errno.
        const std::runtime_error failure = Failure("read the size of", file);
        ::close(m_descriptor);
        throw failure;
    }
    m_regular = S_ISREG(status.st_mode);
    m_size = static_cast<std::uint64_t>(status.st_size);
    m_modifiedSeconds = status.st_mtim.tv_sec;
    m_version = VersionOf(status);
    m_entityTag = '"' + m_version + '"';
}

// Size 255, time 16 s and 10 ns, inode 31 give "ff-10.a-1f".
std::string OpenFile::VersionOf(const struct stat& status) {
    std::string version;
    const auto hex = [&](std::uint64_t value) {
        std::array<char, 16> digits{};  // a 64-bit value in hexadecimal
        version.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr);
    };
    hex(static_cast<std::uint64_t>(status.st_size));
    version += '-';
    hex(static_cast<std::uint64_t>(status.st_mtim.tv_sec));
    version += '.';
    hex(static_cast<std::uint64_t>(status.st_mtim.tv_nsec));
    version += '-';
    hex(static_cast<std::uint64_t>(status.st_ino));
    return version;
}

OpenFile::~OpenFile() { ::close(m_descriptor); }

std::size_t OpenFile::Read(std::uint64_t offset, char* buffer, std::size_t length) const {
    while (true) {
        // pread leaves the descriptor's file position alone, so concurrent reads do not disturb
        // each other. It may return fewer bytes than asked.
        const ssize_t got = ::pread(m_descriptor, buffer, length, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal that interrupts the call before data arrives only repeats it.
        if (errno != EINTR) {
            throw Failure("read", m_path);
        }
    }
}

}  // namespace QuenbyServer
