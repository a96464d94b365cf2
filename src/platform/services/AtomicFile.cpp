#include "platform/services/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Quenby::Platform {

namespace {
// A stop asked for is seen within one piece written.
constexpr std::size_t kPiece = 1 << 20;

[[noreturn]] void Fail(const std::filesystem::path& file, const char* step, int error) {
    throw std::runtime_error("cannot write " + file.string() + ": " + step + " failed (" + std::strerror(error) + ")");
}
}  // namespace

void AtomicFile::Write(const std::filesystem::path& file, std::string_view contents) {
    Write(file, contents, std::stop_token());
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view contents, const std::stop_token& stop) {
    if (file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
    }
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail(file, "create", errno);
    const auto abandon = [&] {
        ::close(fd);
        ::unlink(temporary.c_str());
    };
    std::size_t written = 0;
    while (written < contents.size()) {
        if (stop.stop_requested()) {
            abandon();
            return false;
        }
        const std::size_t piece = std::min(contents.size() - written, kPiece);
        ssize_t n = ::write(fd, contents.data() + written, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            abandon();
            Fail(file, "write", error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        abandon();
        Fail(file, "flush", error);
    }
    ::close(fd);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        Fail(file, "rename", error);
    }
    return true;
}

}  // namespace Quenby::Platform
