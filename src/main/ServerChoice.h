#pragma once
// The content server and CA file of a run: those of the command line, else those kept in the
// stored settings by an earlier --remember (so that `quenby LINK` from the desktop reaches the
// same server), else the default server and the system's certificates.

#include <string>

#include "main/CommandLine.h"
#include "platform/services/StoredSettings.h"

namespace Quenby {

struct ServerChoice {
    static constexpr const char* kServerKey = "ServerUrl";
    static constexpr const char* kCaFileKey = "CaFile";

    std::string server;
    std::string caFile;

    // With --remember, also stores the given ones (the CA file as an absolute path). A kept
    // address that is not https is ignored with a warning.
    static ServerChoice Resolve(const CommandLine& options, Platform::StoredSettings& settings);
};

}  // namespace Quenby
