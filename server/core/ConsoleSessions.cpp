#include "core/ConsoleSessions.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "core/HexText.h"
#include "core/OperatorPassword.h"

namespace QuenbyServer {

namespace {

std::string RandomToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("no random bytes for a console session (OpenSSL RAND_bytes failed)");
    }
    return HexText(bytes);
}

}  // namespace

ConsoleSessions::ConsoleSessions(std::function<std::optional<std::string>()> storedHash, Now now)
    : m_storedHash(std::move(storedHash)), m_now(std::move(now)) {}

bool ConsoleSessions::TakeAttempt() {
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    if (now - m_windowStart >= std::chrono::minutes(1)) {
        m_windowStart = now;
        m_attemptsInWindow = 0;
    }
    return ++m_attemptsInWindow <= kSignInsPerMinute;
}

ConsoleSessions::SignInResult ConsoleSessions::SignIn(const std::string& password, Session& session) {
    if (!TakeAttempt()) {
        return SignInResult::kTooManyAttempts;
    }
    const std::optional<std::string> stored = m_storedHash();
    if (!stored) {
        return SignInResult::kNoPassword;
    }
    // The slow hash runs outside the lock: sessions in use are not held up by a sign-in.
    if (!OperatorPassword::Verify(password, *stored)) {
        return SignInResult::kWrongPassword;
    }
    session = Session{RandomToken(), RandomToken()};
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    DropExpired(now);
    if (m_sessions.size() >= kMaxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            oldest = it->second.lastUse < oldest->second.lastUse ? it : oldest;
        }
        m_sessions.erase(oldest);
    }
    m_sessions[session.token] = Live{session.csrfToken, now};
    return SignInResult::kSignedIn;
}

std::optional<ConsoleSessions::Session> ConsoleSessions::Find(const std::string& token) {
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    DropExpired(now);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end()) {
        return std::nullopt;
    }
    found->second.lastUse = now;
    return Session{found->first, found->second.csrfToken};
}

void ConsoleSessions::SignOut(const std::string& token) {
    const std::lock_guard lock(m_mutex);
    m_sessions.erase(token);
}

void ConsoleSessions::DropExpired(Clock::time_point now) {
    std::erase_if(m_sessions, [&](const auto& entry) { return now - entry.second.lastUse >= kIdleLimit; });
}

}  // namespace QuenbyServer
