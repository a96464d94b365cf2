// A player's state as the server hears it from the broker: never a crash, and a state taken keeps
// its bounds (a known state word, a direction on the sphere).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GroupHub.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto state = QuenbyServer::DeviceState::Read(std::string(reinterpret_cast<const char*>(data), size));
    if (state && ((state->yaw && (*state->yaw < -180 || *state->yaw > 180)) ||
                  (state->pitch && (*state->pitch < -90 || *state->pitch > 90)) || state->name.size() > 128))
        std::abort();
    return 0;
}
