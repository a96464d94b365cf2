#pragma once
// The static helper class: the log line and small stateless helpers.

#include <string_view>

namespace Quenby {

class Utils {
public:
    Utils() = delete;

    // One informational line in the engine's log, every call.
    static void DebugLog(std::string_view msg);

    // -180..180 by one step: a > 180 gives a - 360, a < -180 gives a + 360.
    static float RemapRotation(float angle);
};

}  // namespace Quenby
