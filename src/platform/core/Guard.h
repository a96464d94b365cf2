#pragma once
// The one "catch, log, stop this operation" helper. Every boundary that must not let a failure
// through (a message handler, a per-frame update, a completion receiver, a build step) runs its
// work inside Guard: a thrown exception is logged with its description and the operation stops,
// leaving what was done before it.

#include <exception>
#include <utility>

#include "platform/core/Log.h"

namespace Quenby::Platform {

// Returns true when `work` ran to its end, false when it failed and was logged.
template <typename F>
bool Guard(F&& work) noexcept {
    try {
        std::forward<F>(work)();
        return true;
    } catch (const std::exception& e) {
        Log::Warning(e.what());
    } catch (...) {
        Log::Warning("unknown failure");
    }
    return false;
}

}  // namespace Quenby::Platform
