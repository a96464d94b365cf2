#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

#include "support/server/TestClient.h"

// A connection to 127.0.0.1 that sends exactly the bytes it is given, over TLS (not verifying the
// certificate) or plain TCP, for requests no HTTP client would make. Reads wait at most `timeout`
// for each piece. `from` is the client's own address: any of 127.0.0.0/8, so that tests can play
// clients of different addresses.
class RawConnection {
public:
    enum class Transport { Tls, Tcp };

    RawConnection(int port, Transport transport = Transport::Tls,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000), const char* from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the peer no longer takes bytes.
    bool Send(std::string_view bytes);

    // Ends the sending side (TCP half-close); reading goes on.
    void HalfClose();

    // The answers that arrive, in order, until `atMost` have come, the server closes the
    // connection or nothing comes within the timeout; `closed` tells whether it closed. Bodies
    // are read by Content-Length (so no HEAD answers here).
    std::vector<HttpAnswer> ReadAnswers(bool& closed, std::size_t atMost = SIZE_MAX);

    // Reads and drops what arrives until `bytes` have come or the connection ends.
    std::size_t Receive(std::size_t bytes);

    // What arrives until `bytes` have come or the connection ends, read a piece at a time with
    // `pause` between and through a small receive buffer: a client slower than the server.
    std::string ReadSlowly(std::size_t bytes, std::chrono::milliseconds pause);

private:
    // One piece of what arrives: empty when the connection was closed or the timeout passed
    // (`closed` false).
    std::string ReadSome(bool& closed);

    int m_socket = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
};
