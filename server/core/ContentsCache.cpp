#include "core/ContentsCache.h"

#include <malloc.h>

#include <algorithm>

namespace QuenbyServer {

namespace {

// Building a large answer leaves many small freed blocks of its JSON tree behind; above this size
// they are handed back to the system at once, so a burst of lists does not keep its peak.
constexpr std::size_t kTrimAfter = 1024 * 1024;

}  // namespace

ContentsCache::ContentsCache(std::size_t maxFilters) : m_maxFilters(std::max<std::size_t>(maxFilters, 1)) {}

ContentsCache::Text ContentsCache::Get(const std::string& filter, std::uint64_t version, const Build& build) {
    std::shared_future<Text> text;
    std::promise<Text> promise;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_slots.find(filter);
        if (found != m_slots.end() && found->second.version >= version) {
            found->second.lastUse = ++m_uses;
            text = found->second.text;
        } else {
            if (found == m_slots.end()) {
                MakeRoom();
            }
            m_slots[filter] = Slot{version, promise.get_future().share(), ++m_uses};
        }
    }
    return text.valid() ? text.get() : BuildInto(filter, promise, build);
}

ContentsCache::Text ContentsCache::BuildInto(const std::string& filter, std::promise<Text>& promise,
                                             const Build& build) {
    Text text;
    try {
        text = std::make_shared<const std::string>(build());
    } catch (...) {
        promise.set_exception(std::current_exception());
        std::lock_guard lock(m_mutex);
        m_slots.erase(filter);
        throw;
    }
    promise.set_value(text);
    if (text->size() >= kTrimAfter) {
        malloc_trim(0);
    }
    return text;
}

void ContentsCache::MakeRoom() {
    if (m_slots.size() < m_maxFilters) {
        return;
    }
    const auto oldest = std::min_element(m_slots.begin(), m_slots.end(), [](const auto& left, const auto& right) {
        return left.second.lastUse < right.second.lastUse;
    });
    m_slots.erase(oldest);
}

}  // namespace QuenbyServer
