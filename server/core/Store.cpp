#include "core/Store.h"

#include <stdexcept>

#include "core/StoreFull.h"

namespace QuenbyServer {

const RatingSummary& VoteOutcome::SummaryOrThrow() const {
    if (summary) {
        return *summary;
    }
    if (storeFull) {
        throw StoreFull(failure);
    }
    throw std::runtime_error(failure);
}

}  // namespace QuenbyServer
