#include "platform/core/ChunkedWork.h"

#include <algorithm>

namespace Quenby::Platform {

ChunkedWork::ChunkedWork(std::size_t count, std::function<void(std::size_t)> work)
    : m_count(count), m_work(std::move(work)), m_done((count + kChunk - 1) / kChunk, 0) {
    // The caller works too: one core, or one chunk, needs no worker.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t chunks = m_done.size();
    const std::size_t workers = std::min({kMaxWorkers, cores - 1, chunks > 0 ? chunks - 1 : 0});
    m_ahead = kAheadPerWorker * workers;
    m_workers.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w)
        m_workers.emplace_back([this](const std::stop_token& stop) { Work(stop); });
}

ChunkedWork::~ChunkedWork() {
    // Every worker is told first, so none waits for another's join.
    for (std::jthread& worker : m_workers) worker.request_stop();
}

void ChunkedWork::WaitFor(std::size_t index) {
    const std::size_t chunk = index / kChunk;
    std::unique_lock lock(m_mutex);
    if (chunk != m_waiting) {
        m_waiting = chunk;
        m_room.notify_all();
    }
    // While it is not done, the caller does the next chunk nobody has begun (this one first, when
    // no worker has begun it) instead of waiting.
    while (!m_done.at(chunk)) {
        if (m_next >= m_done.size() || m_next > chunk + m_ahead) {
            m_chunkDone.wait(lock);
            continue;
        }
        const std::size_t next = std::max(m_next, chunk);
        m_next = next + 1;
        lock.unlock();
        Do(next);
        lock.lock();
        m_done[next] = 1;
    }
}

void ChunkedWork::Work(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    while (m_room.wait(lock, stop, [&] { return m_next >= m_done.size() || m_next < m_waiting + m_ahead; })) {
        if (m_next >= m_done.size()) return;
        const std::size_t chunk = m_next++;
        lock.unlock();
        Do(chunk);
        lock.lock();
        m_done[chunk] = 1;
        m_chunkDone.notify_all();
    }
}

void ChunkedWork::Do(std::size_t chunk) {
    const std::size_t end = std::min(m_count, (chunk + 1) * kChunk);
    for (std::size_t index = chunk * kChunk; index < end; ++index) m_work(index);
}

}  // namespace Quenby::Platform
