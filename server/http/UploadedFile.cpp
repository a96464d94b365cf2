#include "http/UploadedFile.h"

namespace QuenbyServer {

UploadedFile::~UploadedFile() {
    if (!m_taken) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

std::uintmax_t UploadedFile::Size() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_path, error);
    return error ? 0 : size;
}

}  // namespace QuenbyServer
