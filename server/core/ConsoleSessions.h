#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace QuenbyServer {

// The signed-in console sessions. A sign-in checks the operator password against its stored hash;
// at most `kSignInsPerMinute` attempts are taken in any minute (from everyone together, so that
// guessing cannot be spread over addresses), the rest are refused before the hash is checked. A
// session is a random token (the cookie) with a random CSRF token that every change must carry;
// it ends after `kIdleLimit` unused or on sign-out. Safe to call from many threads at once.
class ConsoleSessions {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr int kSignInsPerMinute = 10;
    static constexpr std::chrono::hours kIdleLimit{12};
    static constexpr std::size_t kMaxSessions = 256;

    struct Session {
        std::string token;
        std::string csrfToken;
    };

    enum class SignInResult { kSignedIn, kWrongPassword, kTooManyAttempts, kNoPassword };

    // `storedHash` reads the current hash (none when no password is set), so a password set while
    // the server runs counts at the next sign-in.
    explicit ConsoleSessions(std::function<std::optional<std::string>()> storedHash, Now now = Clock::now);

    SignInResult SignIn(const std::string& password, Session& session);

    // The live session of `token`, which counts as a use.
    std::optional<Session> Find(const std::string& token);

    void SignOut(const std::string& token);

private:
    bool TakeAttempt();
    void DropExpired(Clock::time_point now);

    std::function<std::optional<std::string>()> m_storedHash;
    Now m_now;
    std::mutex m_mutex;
    Clock::time_point m_windowStart{};
    int m_attemptsInWindow = 0;
    struct Live {
        std::string csrfToken;
        Clock::time_point lastUse;
    };
    std::map<std::string, Live> m_sessions;
};

}  // namespace QuenbyServer
