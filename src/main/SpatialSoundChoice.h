#pragma once
// Whether films with an ambisonic track play turned by the head: --spatial-sound of the command
// line, else the choice kept in the stored settings by an earlier --remember, else on.

#include "main/CommandLine.h"
#include "platform/services/StoredSettings.h"

namespace Quenby {

struct SpatialSoundChoice {
    static constexpr const char* kKey = "SpatialSound";

    // With --remember, also stores the given choice. A kept value other than "on" or "off" is
    // ignored with a warning.
    static bool Resolve(const CommandLine& options, Platform::StoredSettings& settings);
};

}  // namespace Quenby
