#include "core/CatalogWatcher.h"

#include "core/LiveCatalog.h"

namespace QuenbyServer {

CatalogWatcher::CatalogWatcher(LiveCatalog& catalog, std::chrono::milliseconds interval)
    : m_thread([this, &catalog, interval] {
          std::unique_lock lock(m_mutex);
          while (!m_wake.wait_for(lock, interval, [this] { return m_stop; })) {
              lock.unlock();
              catalog.ReloadIfChanged();
              lock.lock();
          }
      }) {}

CatalogWatcher::~CatalogWatcher() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

}  // namespace QuenbyServer
