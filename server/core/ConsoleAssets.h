#pragma once

#include <span>
#include <string_view>

namespace QuenbyServer {

// One file of the operator console (server/console/), built into the server so that it needs no
// folder of its own at run time.
struct ConsoleAsset {
    std::string_view path;  // as requested, "/console/…"
    std::string_view contentType;
    std::string_view body;
};

std::span<const ConsoleAsset> ConsoleAssets();

}  // namespace QuenbyServer
