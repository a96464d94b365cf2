#pragma once
// A command of group viewing, as the server sends it to a device (a JSON object):
//   {"command": "play",  "content": N, "position_ms": P, "at": T}   load content N, start at T from P
//   {"command": "pause", "position_ms": P}                          hold the film at P
//   {"command": "seek",  "position_ms": P, "at": T, "playing": B}   go to P; play on from T when B
//   {"command": "stop"}                                             end the film
// T is wall-clock time in milliseconds since 1970 (every device's clock is assumed set by NTP).
// It comes from the broker, so it is outside input: parsed with bounds, anything else refused.

#include <cstdint>
#include <optional>
#include <string>

namespace Quenby {

struct GroupCommand {
    enum class Kind { Play, Pause, Seek, Stop };
    // How far a start time may lie from this device's clock before the command is refused as
    // coming from a clock that disagrees (or an old message replayed).
    static constexpr std::int64_t kMaxClockGapMs = 10 * 60 * 1000;
    static constexpr std::int64_t kMaxPositionMs = 24 * 3600 * 1000;

    Kind kind = Kind::Stop;
    std::int32_t content = 0;
    std::int64_t positionMs = 0;
    std::int64_t atMs = 0;
    bool playing = false;

    // The command in `payload`, or none with the reason in `why`. `nowMs`: this device's clock.
    static std::optional<GroupCommand> Parse(const std::string& payload, std::int64_t nowMs, std::string& why);

    // Where the group's film is at wall-clock `nowMs`: it runs from positionMs once atMs is past.
    std::int64_t TargetMs(std::int64_t nowMs) const;
    bool PlaysAt(std::int64_t nowMs) const { return playing && nowMs >= atMs; }
};

}  // namespace Quenby
