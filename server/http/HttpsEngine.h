#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace QuenbyServer {

// The limits of the HTTPS engine.
struct HttpsEngineSettings {
    int threads = 4;            // threads running the I/O of every connection
    int maxConnections = 4096;  // at it, the longest idle connection makes room, or new ones wait
    int maxPerAddress = 256;    // from one client address; more are closed at once
    // Connections that have sent nothing yet; beyond it the oldest goes, once silent for silentGrace.
    int silentBudget = 128;
    std::chrono::milliseconds silentGrace{1000};
    std::chrono::milliseconds handshakeTimeout{10000};
    std::chrono::milliseconds headTimeout{10000};  // from the first byte of a request to its last header
    std::chrono::milliseconds bodyTimeout{30000};  // for the whole body
    std::chrono::milliseconds idleTimeout{60000};  // a kept-alive connection waiting for its next request
    std::chrono::milliseconds sendTimeout{30000};  // a client that takes no bytes for this long is dropped
};

// An asynchronous HTTP/1.1 server over TLS (1.2 or newer): a few threads run every connection,
// each a state machine (handshake, wait, head, body, handler, answer), never a thread of its own.
// Requests on one connection are answered in order, pipelined ones included. Heads over 16 KiB,
// bodies over 64 KiB, malformed requests, addresses that are not UTF-8 or hold NUL and slow
// senders are refused with a 4xx and the connection closed, as are bodies framed by a
// Transfer-Encoding other than a final "chunked" and HTTP/1.1 requests without Host; a method HTTP
// does not define gets 501; a handler that throws answers 500. Which connections are kept under
// pressure is ConnectionAdmission's rule (a cap per address, a budget for silent connections, the
// longest idle one making room at the cap).
// A planner, when given, sees the head of every request with a body before the body is read, and
// may refuse it there or take its body as an upload: written to a new file, up to a limit of its
// own, with bodyTimeout as the longest pause between pieces rather than the time for the whole body.
// Every answer is logged: client, method, path, status, range asked, bytes sent, milliseconds.
class HttpsEngine {
public:
    // Gives the answer to a request by calling `respond` exactly once, from any thread, now or
    // later (the handler may hand slow work to threads of its own).
    using Respond = std::function<void(HttpResponse)>;
    using Handler = std::function<void(HttpRequest, Respond)>;
    // The answer the engine gives when it refuses a request: status and a message for the client.
    using Refusal = std::function<HttpResponse(int status, const std::string& message)>;
    // Loads certificate and key into the TLS context; throws, naming the file, when it cannot.
    using TlsSetUp = std::function<void(SSL_CTX&)>;

    // How a request's body is read: into memory (the default), not at all when `refusal` is set
    // (it is the answer, and the connection closes), or into a new file of `uploadFolder` of at
    // most `uploadLimit` bytes, handed on as the request's `upload`.
    struct BodyPlan {
        std::optional<HttpResponse> refusal;
        std::filesystem::path uploadFolder;
        std::uint64_t uploadLimit = 0;
    };
    // Called on a connection thread with the head of a request that has a body: keep it quick.
    using Planner = std::function<BodyPlan(const HttpRequest& head)>;

    HttpsEngine(const HttpsEngineSettings& settings, const TlsSetUp& setUpTls, Handler handler, Refusal refusal,
                Planner planner = {});
    ~HttpsEngine();

    // Binds and listens; returns the port bound. Throws when the address cannot be bound.
    int Bind(const std::string& host, int port);

    // Serves until Stop(), on the calling thread and settings.threads - 1 more.
    void Run();

    // Makes Run() return (or not start); callable from any thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace QuenbyServer
