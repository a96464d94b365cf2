// Console sign-in: attempts per minute bounded for everyone together, sessions that end.

#include <gtest/gtest.h>

#include "core/ConsoleSessions.h"
#include "core/OperatorPassword.h"

using namespace QuenbyServer;

namespace {

using Result = ConsoleSessions::SignInResult;

class ConsoleSessionsTest : public testing::Test {
protected:
    // The sessions' clock. It starts at the real time and then moves only when a test moves it, so
    // no test has to wait.
    ConsoleSessions::Clock::time_point m_now = ConsoleSessions::Clock::now();
    // Empty means that no password has been stored, which SignIn reports apart from a wrong one.
    std::optional<std::string> m_stored;
    // Both functions read the members at each call, so a test can store a password or move the
    // time later. Declared after them so that they exist first.
    ConsoleSessions m_sessions{[this] { return m_stored; }, [this] { return m_now; }};
    ConsoleSessions::Session m_session;
};

TEST_F(ConsoleSessionsTest, SignsInWithTheRightPasswordOnly) {
    EXPECT_EQ(m_sessions.SignIn("secret", m_session), Result::kNoPassword);
    m_stored = OperatorPassword::Hash("secret");
    EXPECT_EQ(m_sessions.SignIn("wrong", m_session), Result::kWrongPassword);
    EXPECT_FALSE(m_sessions.Find(""));
    ASSERT_EQ(m_sessions.SignIn("secret", m_session), Result::kSignedIn);
    EXPECT_EQ(m_session.token.size(), 64U);
    EXPECT_NE(m_session.csrfToken, m_session.token);
    const auto found = m_sessions.Find(m_session.token);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->csrfToken, m_session.csrfToken);
    // A token must match as a whole; the right one with a character added finds nothing.
    EXPECT_FALSE(m_sessions.Find(m_session.token + "0"));
    m_sessions.SignOut(m_session.token);
    EXPECT_FALSE(m_sessions.Find(m_session.token));
}

TEST_F(ConsoleSessionsTest, RefusesAttemptsBeyondTheMinutesBoundEvenWithTheRightPassword) {
    // Attempts without a stored password count as well, and cost no hash.
    for (int attempt = 0; attempt < ConsoleSessions::kSignInsPerMinute; ++attempt) {
        EXPECT_EQ(m_sessions.SignIn("guess", m_session), Result::kNoPassword) << attempt;
    }
    m_stored = OperatorPassword::Hash("secret");
    EXPECT_EQ(m_sessions.SignIn("secret", m_session), Result::kTooManyAttempts);
    // The attempts all happened at second 0. At 59 s they still count, at 60 s no longer, and the
    // right password works again.
    m_now += std::chrono::seconds(59);
    EXPECT_EQ(m_sessions.SignIn("secret", m_session), Result::kTooManyAttempts);
    m_now += std::chrono::seconds(1);
    EXPECT_EQ(m_sessions.SignIn("secret", m_session), Result::kSignedIn);
}

TEST_F(ConsoleSessionsTest, ASessionEndsWhenUnusedTooLong) {
    m_stored = OperatorPassword::Hash("secret");
    ASSERT_EQ(m_sessions.SignIn("secret", m_session), Result::kSignedIn);
    // The two steps together exceed the limit, so the second Find succeeds only because the first
    // restarted the idle time. At exactly the limit the session is over.
    m_now += ConsoleSessions::kIdleLimit - std::chrono::minutes(1);
    EXPECT_TRUE(m_sessions.Find(m_session.token));
    m_now += ConsoleSessions::kIdleLimit - std::chrono::minutes(1);
    EXPECT_TRUE(m_sessions.Find(m_session.token)) << "each use keeps the session";
    m_now += ConsoleSessions::kIdleLimit;
    EXPECT_FALSE(m_sessions.Find(m_session.token));
}

}  // namespace
