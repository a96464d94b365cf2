#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace QuenbyServer {

class LiveCatalog;

// Looks at catalog.json every `interval` on a thread of its own and has the live catalog take it
// again when it changed, until destroyed.
class CatalogWatcher {
public:
    CatalogWatcher(LiveCatalog& catalog, std::chrono::milliseconds interval);
    ~CatalogWatcher();
    CatalogWatcher(const CatalogWatcher&) = delete;
    CatalogWatcher& operator=(const CatalogWatcher&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace QuenbyServer
