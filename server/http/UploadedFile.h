#pragma once

#include <cstdint>
#include <filesystem>

namespace QuenbyServer {

// A request body that the engine wrote to a file of its own (an upload) instead of memory. The
// file is removed when the last holder lets go, unless a holder took it away first and said so.
class UploadedFile {
public:
    explicit UploadedFile(std::filesystem::path path) : m_path(std::move(path)) {}
    ~UploadedFile();
    UploadedFile(const UploadedFile&) = delete;
    UploadedFile& operator=(const UploadedFile&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::uintmax_t Size() const;

    // The file was moved away or is kept by its new owner: nothing to remove.
    void Taken() { m_taken = true; }

private:
    std::filesystem::path m_path;
    bool m_taken = false;
};

}  // namespace QuenbyServer
