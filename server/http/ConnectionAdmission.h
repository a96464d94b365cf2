#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace QuenbyServer {

// Which connections the server keeps when it is pressed, so that one client cannot lock the others
// out: at most `maxPerAddress` open from one client address; at most `silentBudget` that have not
// sent a byte yet (beyond it the oldest of them is closed, once it has been silent for
// `silentGrace`: a burst of new clients is not silent, only not yet heard); and once
// `maxConnections` are open, the
// kept-alive connection that has waited longest for its next request makes room for a new one.
// Connections that work on a request are never closed to make room.
//
// Any thread may call. A connection's Closer is called outside the lock and must only ask the
// connection's own thread to close it; the connection then leaves by Leave().
class ConnectionAdmission {
public:
    struct Limits {
        int maxConnections = 4096;
        int maxPerAddress = 256;
        int silentBudget = 128;
        std::chrono::milliseconds silentGrace{1000};
    };
    using Id = std::uint64_t;
    using Closer = std::function<void()>;

    explicit ConnectionAdmission(const Limits& limits);

    // A connection accepted from `address`, silent until Busy(): its id, or none when the address
    // already has the most connections it may have (the caller closes it at once). May close the
    // oldest silent connection.
    std::optional<Id> Admit(const std::string& address, Closer closer);

    // The connection works on a request (or its handshake), or waits for its next request.
    void Busy(Id id);
    void Idle(Id id);
    void Leave(Id id);

    // Open connections, those being closed included.
    int Open() const;
    bool Full() const;

    // Closes the connection idle longest, or else the oldest silent one; false when every open
    // connection is at work.
    bool MakeRoom();

private:
    enum class State { Silent, Busy, Idle, Closing };

    struct Entry {
        std::string address;
        Closer closer;
        State state = State::Silent;
        std::chrono::steady_clock::time_point since;  // of the present state
        std::list<Id>::iterator place;                // in m_silent or m_idle while in one of those states
    };

    void Move(Entry& entry, Id id, State state);
    // Takes the first connection of `queue` out of it; its closer, to call outside the lock.
    Closer Evict(std::list<Id>& queue);

    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::unordered_map<Id, Entry> m_entries;
    std::unordered_map<std::string, int> m_perAddress;
    std::list<Id> m_silent;  // oldest first
    std::list<Id> m_idle;    // idle longest first
    Id m_next = 0;
};

}  // namespace QuenbyServer
