#pragma once
// Replaces a file's contents so that readers see either the old file or the new one, never a
// partial write: the data goes to a new file in the same folder, is flushed, then renamed over.

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace Quenby::Platform {

class AtomicFile {
public:
    // Throws std::runtime_error naming the file when any step fails; the old file is then intact.
    static void Write(const std::filesystem::path& file, std::string_view contents);
    // The same, given up when `stop` is asked for before the new file is written whole (it is then
    // removed and the old one stays). True when the file was replaced.
    static bool Write(const std::filesystem::path& file, std::string_view contents, const std::stop_token& stop);
};

}  // namespace Quenby::Platform
