// One client must not lock the others out: a cap per address, a budget for connections that send
// nothing, and the longest idle connection making room when the server is full.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ServerOptions.h"
#include "http/ConnectionAdmission.h"
#include "support/server/RawConnection.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"

namespace {

using QuenbyServer::ConnectionAdmission;
using Transport = RawConnection::Transport;
using Connections = std::vector<std::unique_ptr<RawConnection>>;

constexpr auto kWait = std::chrono::milliseconds(3000);

TEST(ConnectionAdmissionRulesTest, CapsEachAddressAndFreesItsPlaceOnLeaving) {
    // The limits are, in order, connections in all, connections per address, silent connections
    // and the grace for silent ones. Here just the 2 per address can be reached.
    ConnectionAdmission admission({10, 2, 10, std::chrono::milliseconds(0)});
    const auto first = admission.Admit("10.0.0.1", [] {});
    ASSERT_TRUE(first);
    EXPECT_TRUE(admission.Admit("10.0.0.1", [] {}));
    EXPECT_FALSE(admission.Admit("10.0.0.1", [] {}));
    EXPECT_TRUE(admission.Admit("10.0.0.2", [] {}));
    admission.Leave(*first);
    EXPECT_TRUE(admission.Admit("10.0.0.1", [] {}));
    EXPECT_EQ(admission.Open(), 3);
}

TEST(ConnectionAdmissionRulesTest, MakesRoomWithTheLongestIdleThenTheOldestSilentNeverABusyOne) {
    // The limit is 3, yet the four admissions below succeed: Admit does not enforce the total.
    // That is left to the caller, through Full and MakeRoom.
    ConnectionAdmission admission({3, 4, 4, std::chrono::milliseconds(0)});
    std::vector<std::string> closed;
    const auto admit = [&](const std::string& name) {
        // The callback is how admission asks for a connection to be closed; here it notes the
        // name, so closed shows the order. The place itself is freed by Leave.
        return *admission.Admit("10.0.0.1", [&closed, name] { closed.push_back(name); });
    };
    const auto silent = admit("silent");
    const auto idleSooner = admit("idle sooner");
    const auto idleLater = admit("idle later");
    const auto busy = admit("busy");
    // A connection becomes idle by going through Busy and then Idle. One that has done neither
    // still counts as silent, however old it is.
    admission.Busy(busy);
    admission.Busy(idleLater);
    admission.Idle(idleLater);
    admission.Busy(idleSooner);
    admission.Idle(idleSooner);
    // idle sooner went idle last: idle later has waited longest.
    for (int room = 0; room < 4; ++room) {
        admission.MakeRoom();
    }
    EXPECT_EQ(closed, (std::vector<std::string>{"idle later", "idle sooner", "silent"}));
    EXPECT_FALSE(admission.MakeRoom());
    EXPECT_EQ(admission.Open(), 4) << "closed connections count until they leave";
    admission.Leave(silent);
    // Four open less the one that left is 3, which is exactly the limit.
    EXPECT_TRUE(admission.Full());
}

// New clients are silent only until their first bytes arrive: a burst of them is spared.
TEST(ConnectionAdmissionRulesTest, SparesSilentConnectionsBeyondTheBudgetUntilTheirGraceHasPassed) {
    // Six silent connections exceed the budget of 2 by four, but none is an hour old, so none may
    // be closed.
    ConnectionAdmission admission({10, 10, 2, std::chrono::hours(1)});
    int closed = 0;
    for (int connection = 0; connection < 6; ++connection) {
        admission.Admit("10.0.0.1", [&closed] { ++closed; });
    }
    EXPECT_EQ(closed, 0);
}

TEST(ConnectionAdmissionRulesTest, ClosesTheOldestSilentConnectionBeyondTheBudget) {
    ConnectionAdmission admission({10, 10, 2, std::chrono::milliseconds(0)});
    std::vector<int> closed;
    for (int connection = 0; connection < 4; ++connection) {
        const auto id = admission.Admit("10.0.0.1", [&closed, connection] { closed.push_back(connection); });
        // Connection 1 is no longer silent, so connection 2 brings the silent count to 2 and
        // connection 3 to 3. That is one over the budget, and 0 is the oldest of them.
        if (connection == 1) {
            admission.Busy(*id);
        }
    }
    EXPECT_EQ(closed, (std::vector<int>{0}));
}

// Connections from `from`, as many as the server lets in; those it closes at once are dropped.
void Flood(Connections& connections, int port, Transport transport, const char* from, int count) {
    for (int made = 0; made < count; ++made) {
        try {
            // The connections are kept in the caller's vector, because destroying one would close
            // it and end the pressure. A constructor that throws adds nothing, so the vector may
            // hold fewer than count.
            connections.push_back(std::make_unique<RawConnection>(port, transport, kWait, from));
        } catch (const std::exception&) {}
    }
}

// Returns 0 when no answer came, which no HTTP status can be mistaken for. It reads a single
// answer and leaves the connection open, so it can be called again on the same one.
int Status(RawConnection& connection) {
    connection.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    const std::vector<HttpAnswer> answers = connection.ReadAnswers(closed, 1);
    return answers.empty() ? 0 : answers.front().status;
}

bool ClosedByServer(RawConnection& connection) {
    bool closed = false;
    connection.ReadAnswers(closed, 1);
    return closed;
}

void Pressed(QuenbyServer::ServerOptions& options) {
    // Small limits let a handful of connections reach each of them: 16 in all, 6 per address, 4
    // silent. Without grace, the silent budget applies at once.
    options.maxConnections = 16;
    options.maxPerAddress = 6;
    options.silentBudget = 4;
    options.silentGrace = 0;
    // Long enough that nothing here ends by a time-out.
    options.handshakeTimeout = 60;
    options.idleTimeout = 60;
}

struct FloodCase {
    const char* what;
    Transport transport;
    std::vector<const char*> from;
    int each;
};

TEST(ConnectionFloodTest, AnotherClientIsStillAnswered) {
    // The one-address cases try 40 against the cap of 6. The others stay within that cap but make
    // 4 * 6 = 24 connections against a total of 16, so the cap alone cannot keep a place for the
    // client.
    const FloodCase cases[] = {
        {"idle TLS connections from one address", Transport::Tls, {"127.0.0.2"}, 40},
        {"silent TCP connections from one address", Transport::Tcp, {"127.0.0.2"}, 40},
        {"idle TLS connections from many addresses",
         Transport::Tls,
         {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"},
         6},
        {"silent TCP connections from many addresses",
         Transport::Tcp,
         {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"},
         6},
    };
    for (const FloodCase& testCase : cases) {
        const TestContent content;
        const TestServer server(content, "", Pressed);
        Connections flood;
        for (const char* from : testCase.from) {
            Flood(flood, server.Port(), testCase.transport, from, testCase.each);
        }
        // Connects while flood still holds its connections, and from none of the addresses listed
        // in the case.
        RawConnection client(server.Port(), Transport::Tls, kWait);
        EXPECT_EQ(Status(client), 200) << testCase.what;
    }
}

TEST(ConnectionFloodTest, TheLongestIdleConnectionMakesRoomWhenTheServerIsFull) {
    const TestContent content;
    const TestServer server(content, "", Pressed);
    Connections idle;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        for (int made = 0; made < 5; ++made) {
            idle.push_back(std::make_unique<RawConnection>(server.Port(), Transport::Tls, kWait, from));
            // Reading an answer turns the connection from silent to idle and fixes the order of
            // idleness: front has waited longest, back shortest.
            ASSERT_EQ(Status(*idle.back()), 200);
        }
    }
    // The 15 idle connections and this one fill the 16 places, so the client after it needs one of
    // them. Five per address stays below the cap of 6.
    RawConnection last(server.Port(), Transport::Tls, kWait, "127.0.0.5");
    RawConnection client(server.Port(), Transport::Tls, kWait);
    EXPECT_EQ(Status(client), 200);
    EXPECT_TRUE(ClosedByServer(*idle.front())) << "the connection idle longest stayed open";
    EXPECT_EQ(Status(*idle.back()), 200) << "a connection idle for less time was closed";
}

TEST(ConnectionFloodTest, ConnectionsThatSendNothingBeyondTheBudgetAreClosedOldestFirst) {
    const TestContent content;
    const TestServer server(content, "", Pressed);
    Connections silent;
    for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
        Flood(silent, server.Port(), Transport::Tcp, from, 3);
    }
    // All six connect, since a silent connection is closed after being let in. Three per address
    // is under the cap, so the budget of 4 is what closes the first.
    ASSERT_EQ(silent.size(), 6U);
    EXPECT_TRUE(ClosedByServer(*silent.front()));
    RawConnection client(server.Port(), Transport::Tls, kWait);
    EXPECT_EQ(Status(client), 200);
}

TEST(ConnectionFloodTest, NewConnectionsWaitWhileEveryConnectionIsAtWork) {
    const TestContent content;
    const TestServer server(content, "", [](QuenbyServer::ServerOptions& options) { options.maxConnections = 2; });
    // Each waits for the body the server has just asked for: at work, so neither makes room.
    const auto atWork = [&server] {
        auto connection = std::make_unique<RawConnection>(server.Port());
        // The server answers 100 and then waits for 10 bytes that are never sent, which holds the
        // request open for as long as the test needs.
        connection->Send("POST /api HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\nExpect: 100-continue\r\n\r\n");
        bool closed = false;
        const std::vector<HttpAnswer> answers = connection->ReadAnswers(closed, 1);
        EXPECT_EQ(answers.empty() ? 0 : answers.front().status, 100);
        return connection;
    };
    auto first = atWork();
    const auto second = atWork();
    // Atomic because the third thread writes it while this one reads it; 0 means not answered yet.
    std::atomic<int> status = 0;
    std::thread third([&] {
        // Waits longer than the usual 3 seconds, as this client spends part of the time held back
        // until a place is free.
        RawConnection connection(server.Port(), Transport::Tls, std::chrono::milliseconds(5000));
        status = Status(connection);
    });
    // Gives a connection that was wrongly let in the time to be answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(status, 0) << "a third connection was served beside two at work";
    // Closing the first connection frees the place the third waits for. The join must follow, as
    // it would otherwise wait for a server that stays full.
    first.reset();
    third.join();
    EXPECT_EQ(status, 200);
}

}  // namespace
