/*
 * Maps relative addresses to files below one root folder and describes them by version, address
 * and content type. The constructor resolves the root once and keeps a descriptor of it, from
 * which Open and Version look names up. Find, Open and Version first put the name through
 * IsPlainPath. Open lets the kernel confine the lookup and turns to Find, which resolves the path
 * and compares it with the root, when the kernel call cannot settle it.
 */
#include "core/MediaLibrary.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "http/OpenFile.h"

namespace QuenbyServer {

namespace {

// Compares whole path components, not characters: /data/media2/a does not count as inside
// /data/media, because media2 differs from media. The root itself is not inside either, since
// nothing of the file is left over.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& root) {
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileAt != file.end();
}

// Takes an unsigned char because isalnum is undefined for negative values. The slash is kept as
// the separator between segments.
bool KeptInAddress(unsigned char c) {
    return std::isalnum(c) != 0 || std::string_view("-._~!'()*/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

MediaLibrary::MediaLibrary(const std::filesystem::path& root) {
    std::error_code error;
    // The canonical form matters to Find: it compares canonical file paths with this one, which
    // would fail if the root were reached through a link.
    m_root = std::filesystem::canonical(root, error);
    if (error || !std::filesystem::is_directory(m_root)) {
        throw std::runtime_error("media folder " + root.string() + " does not exist");
    }
    m_rootDescriptor = ::open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

MediaLibrary::~MediaLibrary() {
    if (m_rootDescriptor >= 0) {
        ::close(m_rootDescriptor);
    }
}

bool MediaLibrary::IsPlainPath(std::string_view relative) {
    if (relative.empty() || relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos) {
        return false;
    }
    // A leading, trailing or doubled slash shows up as an empty segment. For "a/" the first
    // segment is "a", the next starts at 2, the text's size, and is empty, so the path is refused.
    // Refusing a leading slash matters because joining an absolute path to the root would replace
    // the root.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        if (end == relative.size()) {
            return true;
        }
        start = end + 1;
    }
}

std::optional<std::filesystem::path> MediaLibrary::Find(std::string_view relative) const {
    if (!IsPlainPath(relative)) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(m_root / std::filesystem::path(relative), error);
    if (error || !IsInside(file, m_root) || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

std::shared_ptr<const OpenFile> MediaLibrary::Open(std::string_view relative) const {
    if (!IsPlainPath(relative)) {
        return nullptr;
    }
    const std::string path(relative);
    open_how how{};
    // Non-blocking, so that a FIFO placed in the folder cannot hold the opening thread.
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    // The kernel refuses the lookup if any step, ".." or link, would leave the root's descriptor,
    // and also refuses links of the /proc kind.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int descriptor = static_cast<int>(::syscall(SYS_openat2, m_rootDescriptor, path.c_str(), &how, sizeof how));
    // EXDEV means the lookup would have left the root or met an absolute link, ENOSYS a kernel
    // without openat2, and EBADF a root descriptor that was not opened. Other errors, such as a
    // missing file, are final.
    if (descriptor < 0 && (errno == EXDEV || errno == ENOSYS || errno == EBADF)) {
        const std::optional<std::filesystem::path> file = Find(relative);
        descriptor = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    }
    if (descriptor < 0) {
        return nullptr;
    }
    auto file = std::make_shared<const OpenFile>(descriptor, m_root / path);
    // The type is checked on the opened file itself, since a folder or a FIFO can be opened for
    // reading too.
    return file->IsRegular() ? file : nullptr;
}

std::string MediaLibrary::Version(std::string_view relative) const {
    struct stat status {};
    // The tests run in this order because st_mode is filled only once fstatat succeeds. The view
    // is copied into a string since fstatat needs a terminating NUL.
    if (!IsPlainPath(relative) || ::fstatat(m_rootDescriptor, std::string(relative).c_str(), &status, 0) != 0 ||
        !S_ISREG(status.st_mode)) {
        return "";
    }
    return OpenFile::VersionOf(status);
}

std::string MediaLibrary::AddressPath(std::string_view relative) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address;
    for (const char c : relative) {
        // Works byte by byte, so a UTF-8 letter becomes several escapes: the bytes C3 A9 give
        // %C3%A9. A percent sign is escaped as well, to %25.
        const auto byte = static_cast<unsigned char>(c);
        if (KeptInAddress(byte)) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0x0F];
        }
    }
    return address;
}

std::string MediaLibrary::ContentType(const std::filesystem::path& file) {
    static const std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
        {".mp4", "video/mp4"},
        {".m4v", "video/mp4"},
        {".mov", "video/quicktime"},
        {".mkv", "video/x-matroska"},
        {".webm", "video/webm"},
        {".m4a", "audio/mp4"},
        {".mp3", "audio/mpeg"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".png", "image/png"},
        {".webp", "image/webp"},
        {".json", "application/json"},
    }};
    // Only the last extension counts, in any case: "Trip.MP4" is looked up as ".mp4".
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kTypes) {
        if (extension == known) {
            return std::string(type);
        }
    }
    return "application/octet-stream";
}

}  // namespace QuenbyServer
