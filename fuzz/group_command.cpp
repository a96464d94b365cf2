// A group-viewing command as a player takes it from the broker: never a crash, and a command taken
// keeps its bounds (a start near the device's clock, a position within a day).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "playback/GroupCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t kNow = 1'800'000'000'000;
    std::string why;
    const auto command = Quenby::GroupCommand::Parse(std::string(reinterpret_cast<const char*>(data), size), kNow, why);
    if (command && (command->positionMs < 0 || command->positionMs > Quenby::GroupCommand::kMaxPositionMs ||
                    (command->playing && std::llabs(command->atMs - kNow) > Quenby::GroupCommand::kMaxClockGapMs)))
        std::abort();
    if (!command && why.empty()) std::abort();
    return 0;
}
