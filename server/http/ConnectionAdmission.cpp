#include "http/ConnectionAdmission.h"

namespace QuenbyServer {

ConnectionAdmission::ConnectionAdmission(const Limits& limits) : m_limits(limits) {}

std::optional<ConnectionAdmission::Id> ConnectionAdmission::Admit(const std::string& address, Closer closer) {
    Closer overBudget;
    Id id = 0;
    {
        std::lock_guard lock(m_mutex);
        int& fromAddress = m_perAddress[address];
        if (fromAddress >= m_limits.maxPerAddress) {
            return std::nullopt;
        }
        ++fromAddress;
        id = ++m_next;
        Entry& entry = m_entries[id];
        entry.address = address;
        entry.closer = std::move(closer);
        entry.since = std::chrono::steady_clock::now();
        entry.place = m_silent.insert(m_silent.end(), id);
        if (static_cast<int>(m_silent.size()) > m_limits.silentBudget &&
            entry.since - m_entries.at(m_silent.front()).since >= m_limits.silentGrace) {
            overBudget = Evict(m_silent);
        }
    }
    if (overBudget) {
        overBudget();
    }
    return id;
}

void ConnectionAdmission::Move(Entry& entry, Id id, State state) {
    if (entry.state == State::Closing || entry.state == state) {
        return;
    }
    if (entry.state == State::Silent) {
        m_silent.erase(entry.place);
    } else if (entry.state == State::Idle) {
        m_idle.erase(entry.place);
    }
    entry.state = state;
    entry.since = std::chrono::steady_clock::now();
    if (state == State::Idle) {
        entry.place = m_idle.insert(m_idle.end(), id);
    }
}

void ConnectionAdmission::Busy(Id id) {
    std::lock_guard lock(m_mutex);
    if (const auto found = m_entries.find(id); found != m_entries.end()) {
        Move(found->second, id, State::Busy);
    }
}

void ConnectionAdmission::Idle(Id id) {
    std::lock_guard lock(m_mutex);
    if (const auto found = m_entries.find(id); found != m_entries.end()) {
        Move(found->second, id, State::Idle);
    }
}

void ConnectionAdmission::Leave(Id id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) {
        return;
    }
    Move(found->second, id, State::Busy);
    if (const auto count = m_perAddress.find(found->second.address); --count->second == 0) {
        m_perAddress.erase(count);
    }
    m_entries.erase(found);
}

int ConnectionAdmission::Open() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

bool ConnectionAdmission::Full() const { return Open() >= m_limits.maxConnections; }

ConnectionAdmission::Closer ConnectionAdmission::Evict(std::list<Id>& queue) {
    const Id id = queue.front();
    Entry& entry = m_entries.at(id);
    Move(entry, id, State::Busy);
    entry.state = State::Closing;
    return std::move(entry.closer);
}

bool ConnectionAdmission::MakeRoom() {
    Closer closer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            closer = Evict(m_idle);
        } else if (!m_silent.empty()) {
            closer = Evict(m_silent);
        } else {
            return false;
        }
    }
    closer();
    return true;
}

}  // namespace QuenbyServer
