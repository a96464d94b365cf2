#pragma once
// Ctrl-C (SIGINT) and SIGTERM as a request to end cleanly: while an instance lives, either signal
// only marks itself, also when the process was started with it ignored (a background job of a
// script); the run loop asks Received() each frame and ends as if the application quit. The
// handlers that were there before come back when it goes. One instance at a time.

#include <optional>

namespace Quenby::Platform {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to stop, if one came ("SIGINT" or "SIGTERM").
    std::optional<const char*> Received() const;
};

}  // namespace Quenby::Platform
