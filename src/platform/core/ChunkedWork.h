#pragma once
// Work on the indices 0 to count - 1 done on worker threads, a chunk of indices at a time, while
// the caller goes through them in order: WaitFor(i) returns once the work of index i is done, so
// the caller can take its result. The workers keep a bounded number of chunks ahead of the caller,
// so a caller that holds each result only until it has taken it holds a few hundred at a time.
// A caller that would wait does a chunk nobody has begun instead (the one it needs first). Work of
// a single chunk, or on a single core, is done by the caller alone, without threads.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace Quenby::Platform {

class ChunkedWork {
public:
    static constexpr std::size_t kChunk = 64;          // indices a worker does at a time
    static constexpr std::size_t kAheadPerWorker = 4;  // chunks each worker may be ahead of the caller
    static constexpr std::size_t kMaxWorkers = 4;

    // Starts the workers. `work` runs once for each index, on a worker or in WaitFor; it must not
    // throw (a failure is its result) and must touch only what belongs to its index.
    ChunkedWork(std::size_t count, std::function<void(std::size_t index)> work);
    // Stops the workers after the chunks they are doing and joins them.
    ~ChunkedWork();
    ChunkedWork(const ChunkedWork&) = delete;
    ChunkedWork& operator=(const ChunkedWork&) = delete;

    // Returns once the work of `index` is done; indices are waited for in increasing order.
    void WaitFor(std::size_t index);

    std::size_t Workers() const { return m_workers.size(); }

private:
    void Work(const std::stop_token& stop);
    void Do(std::size_t chunk);

    std::size_t m_count;
    std::function<void(std::size_t)> m_work;
    std::vector<char> m_done;  // per chunk; read and written under m_mutex
    std::mutex m_mutex;
    std::condition_variable m_chunkDone;
    std::condition_variable_any m_room;  // the caller moved on: the workers may go further
    std::size_t m_next = 0;              // the first chunk nobody has begun
    std::size_t m_waiting = 0;           // the chunk the caller waits for or takes from
    std::size_t m_ahead = 0;             // how far past m_waiting a chunk may be begun
    std::vector<std::jthread> m_workers;
};

}  // namespace Quenby::Platform
