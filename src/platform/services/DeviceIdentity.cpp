#include "platform/services/DeviceIdentity.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "platform/core/Log.h"
#include "platform/services/AtomicFile.h"

namespace Quenby::Platform {

namespace {
constexpr std::size_t kDigits = 32;
constexpr const char* kHexDigits = "0123456789abcdef";

// The id names this device's push topic, so only the form it is made in is kept.
bool IsIdentifier(const std::string& id) {
    return id.size() == kDigits && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}
}  // namespace

std::string DeviceIdentity::LoadOrCreate(const Folders& folders) {
    std::filesystem::path file = folders.persistentData / kFileName;
    std::string id;
    if (std::ifstream in(file); in) {
        if (in >> id && IsIdentifier(id)) return id;
        Log::Line("DeviceIdentity: " + file.string() + " holds no identifier of " + std::to_string(kDigits) +
                  " hex digits; it is replaced by a new one");
    }
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    id.clear();
    for (std::size_t i = 0; i < kDigits; ++i) id += kHexDigits[digit(random)];
    AtomicFile::Write(file, id + "\n");
    return id;
}

}  // namespace Quenby::Platform
