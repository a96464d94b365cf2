#include "main/SpatialSoundChoice.h"

#include "platform/core/Log.h"

namespace Quenby {

bool SpatialSoundChoice::Resolve(const CommandLine& options, Platform::StoredSettings& settings) {
    if (!options.spatialSound.empty()) {
        if (options.remember) settings.SetString(kKey, options.spatialSound);
        return options.spatialSound == "on";
    }
    const std::string kept = settings.GetString(kKey, "on");
    if (kept != "on" && kept != "off")
        Platform::Log::Warning(std::string("the kept setting ") + kKey + " is \"" + kept +
                               "\", neither on nor off; spatial sound stays on");
    return kept != "off";
}

}  // namespace Quenby
