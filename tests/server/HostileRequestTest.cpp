// Requests meant to break the server: each gets a clear answer or a closed connection, the server
// goes on answering everyone else, and no refused request changes the store.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "core/ServerOptions.h"
#include "support/server/RawConnection.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"
#include "support/server/TestStores.h"

namespace {

using Transport = RawConnection::Transport;

std::string Request(const std::string& method, const std::string& target, const std::string& headers = "",
                    const std::string& body = "") {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if ((!body.empty() || method == "POST") && headers.find("Transfer-Encoding") == std::string::npos) {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return request + "\r\n" + body;
}

std::string VoteForm() { return "JSON=%7B%22content_id%22%3A1%2C%22rating%22%3A1%7D"; }

std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// What the hostile client does on its connection.
using Act = std::function<void(RawConnection&)>;

Act SendOnly(std::string bytes) {
    return [bytes](RawConnection& connection) { connection.Send(bytes); };
}

Act SendAndHalfClose(std::string bytes) {
    return [bytes](RawConnection& connection) {
        connection.Send(bytes);
        connection.HalfClose();
    };
}

struct HostileCase {
    const char* what;
    Transport transport;
    Act act;
    std::vector<int> answers;  // the statuses expected, in order, before the server closes
    bool closes;
};

class HostileRequestTest : public testing::Test {
protected:
    static void ShortTimeouts(QuenbyServer::ServerOptions& options) {
        options.handshakeTimeout = 0.5;
        options.headTimeout = 0.3;
        options.bodyTimeout = 0.3;
        options.sendTimeout = 0.5;
        options.idleTimeout = 5;
    }

    void SetUp() override {
        const std::string registration =
            R"({"request_type":"device_registration","data":{"imei":"358240051111110","name":"Phone"}})";
        ASSERT_EQ(m_client.PostJson("/api", registration).status, 200);
        ASSERT_EQ(m_client.PostJson("/ws/device/1/rate", R"({"content_id":1,"rating":0.6})").status, 200);
    }

    void ExpectServing(const std::string& after) {
        const HttpAnswer answer = m_client.Get("/media/" + std::string(TestContent::kThumbnail));
        EXPECT_EQ(answer.status, 200) << "after " << after << ": " << answer.body;
        EXPECT_EQ(answer.body, TestContent::Bytes(500, 4)) << "after " << after;
    }

    TestContent m_content;
    TestServer m_server{m_content, "", ShortTimeouts};
    TestClient m_client = m_server.Client();
};

TEST_F(HostileRequestTest, AnswersOrClosesAndGoesOn) {
    const std::string film = "/media/" + std::string(TestContent::kFilm);
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const HostileCase cases[] = {
        {"invalid UTF-8 in an unknown path", Transport::Tls, SendOnly(Request("GET", "/nope%FF")), {400}, false},
        {"invalid UTF-8 in a media path", Transport::Tls, SendOnly(Request("GET", "/media/%FF")), {400}, false},
        {"invalid UTF-8 as a device", Transport::Tls, SendOnly(Request("GET", "/ws/device/%FF/ratings")), {400}, false},
        {"invalid UTF-8 in a vote address",
         Transport::Tls,
         SendOnly(Request("POST", "/ws/device/1%C3/rate", form, VoteForm())),
         {400},
         false},
        {"NUL in the path", Transport::Tls, SendOnly(Request("GET", "/media/films%00/x.mp4")), {400}, false},
        {"invalid UTF-8 in a Range",
         Transport::Tls,
         SendOnly(Request("GET", film, "Range: bytes=5-1\xff\r\n")),
         {200},
         false},
        {"unknown range unit", Transport::Tls, SendOnly(Request("GET", film, "Range: items=0-9\r\n")), {200}, false},
        {"reversed range", Transport::Tls, SendOnly(Request("GET", film, "Range: bytes=500-100\r\n")), {200}, false},
        {"POST with a malformed Range and a body that looks like a request",
         Transport::Tls,
         SendAndHalfClose(Request("POST", "/api", "Range: bytes=x\r\nContent-Type: text/plain\r\n",
                                  Request("POST", "/ws/device/1/rate", form, VoteForm()))),
         {415},
         true},
        {"a form over 64 KiB",
         Transport::Tls,
         SendOnly(Request("POST", "/ws/device/1/rate", form, VoteForm() + "&x=" + std::string(70000, 'x'))),
         {413},
         true},
        {"a body that never ends",
         Transport::Tls,
         [&](RawConnection& connection) {
             connection.Send("POST /ws/device/1/rate HTTP/1.1\r\nHost: x\r\n" + form +
                             "Transfer-Encoding: chunked\r\n\r\n");
             for (int chunk = 0; chunk < 64 && connection.Send("2000\r\n" + std::string(0x2000, 'x') + "\r\n");) {
                 ++chunk;
             }
         },
         {413},
         true},
        {"a body that stops coming",
         Transport::Tls,
         SendOnly("POST /ws/device/1/rate HTTP/1.1\r\nHost: x\r\n" + form + "Content-Length: 1000\r\n\r\nJSON="),
         {408},
         true},
        {"a head that stops coming", Transport::Tls, SendOnly("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: a"), {408}, true},
        {"a head of 1 MB",
         Transport::Tls,
         SendOnly("GET / HTTP/1.1\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n"),
         {431},
         true},
        {"random bytes after the handshake", Transport::Tls, SendOnly(RandomBytes(4096, 7)), {400}, true},
        {"random bytes instead of TLS", Transport::Tcp, SendOnly(RandomBytes(4096, 8)), {}, true},
        {"plain HTTP on the TLS port", Transport::Tcp, SendOnly(Request("GET", "/")), {}, true},
        {"half-closed inside the head", Transport::Tls, SendAndHalfClose("GET / HTTP/1.1\r\nHo"), {400}, true},
        {"half-closed after a whole request", Transport::Tls, SendAndHalfClose(Request("GET", "/")), {200}, true},
        {"a target that is not a path", Transport::Tls, SendOnly(Request("GET", "https://127.0.0.1/")), {400}, false},
        {"an unknown method", Transport::Tls, SendOnly(Request("BREW", "/")), {501}, false},
        {"a method the address does not take", Transport::Tls, SendOnly(Request("DELETE", "/api")), {405}, false},
        {"a vote smuggled behind an unknown transfer coding",
         Transport::Tls,
         SendOnly(Request("POST", "/api", "Transfer-Encoding: xchunked\r\n", "") +
                  Request("POST", "/ws/device/1/rate", form, VoteForm())),
         {400},
         true},
        {"identity as the transfer coding",
         Transport::Tls,
         SendOnly("GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n" + Request("GET", "/")),
         {400},
         true},
        {"a coding after chunked",
         Transport::Tls,
         SendOnly("POST /api HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n"),
         {400},
         true},
        {"chunked twice, on two lines",
         Transport::Tls,
         SendOnly("POST /api HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "0\r\n\r\n"),
         {400},
         true},
        {"an unsupported coding before chunked",
         Transport::Tls,
         SendOnly("POST /api HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"),
         {501},
         true},
        {"no Host", Transport::Tls, SendOnly("GET / HTTP/1.1\r\n\r\n" + Request("GET", "/")), {400}, true},
        {"two Hosts", Transport::Tls, SendOnly("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n"), {400}, true},
        {"HTTP/1.0 needs no Host", Transport::Tls, SendOnly("GET / HTTP/1.0\r\n\r\n"), {200}, true},
        {"pipelined requests",
         Transport::Tls,
         SendAndHalfClose(Request("GET", "/") + Request("GET", film, "Range: bytes=0-9\r\n") +
                          Request("POST", "/api", "Content-Type: text/plain\r\n", "x") + Request("GET", "/nothing")),
         {200, 206, 415, 404},
         true},
    };
    const std::string before = TestStores::Snapshot(m_server.StoreUrl());
    for (const HostileCase& testCase : cases) {
        RawConnection connection(m_server.Port(), testCase.transport);
        testCase.act(connection);
        bool closed = false;
        std::vector<int> statuses;
        for (const HttpAnswer& answer :
             connection.ReadAnswers(closed, testCase.closes ? SIZE_MAX : testCase.answers.size())) {
            statuses.push_back(answer.status);
        }
        EXPECT_EQ(statuses, testCase.answers) << testCase.what;
        if (testCase.closes) {
            EXPECT_TRUE(closed) << testCase.what << ": the connection stayed open";
        }
        ExpectServing(testCase.what);
    }
    EXPECT_EQ(TestStores::Snapshot(m_server.StoreUrl()), before);
}

TEST_F(HostileRequestTest, DropsAClientThatStopsReadingMidFilmAndServesTheOthers) {
    RawConnection stalled(m_server.Port());
    std::string requests;
    for (int copy = 0; copy < 100; ++copy) {
        requests += Request("GET", "/media/" + std::string(TestContent::kFilm));
    }
    ASSERT_TRUE(stalled.Send(requests));
    ExpectServing("a client that stopped reading");
    // Its connection ends well before the 20 MB it asked for have been sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LT(stalled.Receive(100 * TestContent::kFilmSize), 100 * TestContent::kFilmSize);
    ExpectServing("a dropped client");
}

// The send time-out counts from the last bytes the client took, not from the start of the answer:
// a slow client that keeps reading gets the whole of a long film, byte for byte.
TEST_F(HostileRequestTest, SendsALongFilmWholeToASlowClientThatKeepsReading) {
    const std::string film = TestContent::Bytes(16 << 20, 7);
    m_content.WriteFile("films/long.mp4", film);
    RawConnection slow(m_server.Port());
    ASSERT_TRUE(slow.Send(Request("GET", "/media/films/long.mp4", "Connection: close\r\n")));
    const std::string answer = slow.ReadSlowly(SIZE_MAX, std::chrono::milliseconds(1));
    const std::size_t headEnd = answer.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    const std::string body = answer.substr(headEnd + 4);
    EXPECT_EQ(body.size(), film.size());
    EXPECT_TRUE(body == film) << "the film arrived changed";
    ExpectServing("a slow client");
}

TEST_F(HostileRequestTest, AStoreThatFailsAnswers500AndTheServerGoesOn) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_content.Dir() / "quenby.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE votes", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const HttpAnswer vote = m_client.PostJson("/ws/device/1/rate", R"({"content_id":1,"rating":1})");
    EXPECT_EQ(vote.status, 500);
    EXPECT_EQ(vote.Json().value("status", ""), "ERROR") << vote.body;
    EXPECT_EQ(m_client.Get("/ws/device/1/ratings").status, 500);
    ExpectServing("a failing store");
}

}  // namespace
