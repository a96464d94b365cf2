#include "net/RetryBackoff.h"

#include <algorithm>
#include <cmath>

namespace Quenby {

RetryBackoff::RetryBackoff(RetryPlan plan, std::optional<std::uint32_t> seed)
    : m_plan(plan), m_random(seed ? *seed : std::random_device{}()) {}

std::optional<float> RetryBackoff::Next() {
    if (m_tried >= m_plan.tries) return std::nullopt;
    const float full = std::min(m_plan.longestSeconds, m_plan.firstSeconds * std::exp2(static_cast<float>(m_tried)));
    ++m_tried;
    return std::uniform_real_distribution<float>(full / 2, full)(m_random);
}

}  // namespace Quenby
