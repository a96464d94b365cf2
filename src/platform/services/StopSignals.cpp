#include "platform/services/StopSignals.h"

#include <atomic>
#include <csignal>

namespace Quenby::Platform {

namespace {
std::atomic<int> g_received{0};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void Mark(int signal) { g_received.store(signal, std::memory_order_relaxed); }
}  // namespace

StopSignals::StopSignals() {
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = &Mark;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

std::optional<const char*> StopSignals::Received() const {
    switch (g_received.load(std::memory_order_relaxed)) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return std::nullopt;
    }
}

}  // namespace Quenby::Platform
