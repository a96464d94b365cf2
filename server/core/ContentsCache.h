#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace QuenbyServer {

// The texts of the contents answer, one per filter (owner and tags), each kept while the ratings
// version it was built at is current: a catalog of 10,000 films is serialised once per change of
// the votes instead of once per request. However many requests ask for a filter at once, one of
// them builds its text and the others wait for it and share it. At most `maxFilters` filters are
// kept (the least recently used goes), so odd tag filters cannot fill the memory. Safe to call from
// many threads at once.
class ContentsCache {
public:
    using Text = std::shared_ptr<const std::string>;
    using Build = std::function<std::string()>;

    explicit ContentsCache(std::size_t maxFilters = kDefaultMaxFilters);

    // The text for `filter` at ratings version `version` (or a later one): the cached one, or the
    // one `build` makes. A build that throws is not kept; its waiters get the exception.
    Text Get(const std::string& filter, std::uint64_t version, const Build& build);

    static constexpr std::size_t kDefaultMaxFilters = 32;

private:
    struct Slot {
        std::uint64_t version = 0;
        std::shared_future<Text> text;
        std::uint64_t lastUse = 0;
    };

    Text BuildInto(const std::string& filter, std::promise<Text>& promise, const Build& build);
    void MakeRoom();

    const std::size_t m_maxFilters;
    std::mutex m_mutex;
    std::map<std::string, Slot> m_slots;
    std::uint64_t m_uses = 0;
};

}  // namespace QuenbyServer
