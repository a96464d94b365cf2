#pragma once
// The line of the no-network panel while an application controller counts down to its exit.

#include <string>

namespace Quenby {

class ExitCountdown {
public:
    // GetLocalizedString("msg_no_network") + whole seconds left + " SEC.": the seconds are the
    // integer part of (maxTimeToExit - floor(timeToExit)), kept within 0 .. integer part of
    // maxTimeToExit, so 5 s show 5, 4, 3, 2, 1 as whole seconds pass and 0 when the time is up.
    static std::string Line(float maxTimeToExit, float timeToExit);
};

}  // namespace Quenby
