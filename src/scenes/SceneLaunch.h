#pragma once
// How the player was asked to start: the flavour to open directly (none: the start scene), and
// the settings the headset scene gives its controller.

#include <optional>

#include "framework/Enumerations.h"

namespace Quenby {

struct SceneLaunch {
    std::optional<BuildModality> modality;
    // Headset scene: load the catalog of the server (clear: the older local file).
    bool useZephrin = true;
    // Headset scene: start the sequence in every flavour and without a viewer.
    bool varnEditor = false;
};

}  // namespace Quenby
