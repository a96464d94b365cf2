#include "support/server/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

RawConnection::RawConnection(int port, Transport transport, std::chrono::milliseconds timeout, const char* from) {
    // Writing to a connection the server has closed is part of these tests; it must not end them.
    std::signal(SIGPIPE, SIG_IGN);
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{};
    wait.tv_sec = timeout.count() / 1000;
    wait.tv_usec = (timeout.count() % 1000) * 1000;
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        ::bind(m_socket, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
        ::close(m_socket);
        throw std::runtime_error(std::string("cannot connect from ") + from);
    }
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    if (transport == Transport::Tcp) {
        return;
    }
    m_context = SSL_CTX_new(TLS_client_method());
    m_ssl = SSL_new(m_context);
    SSL_set_fd(m_ssl, m_socket);
    if (SSL_connect(m_ssl) != 1) {
        // A refused handshake is part of some tests: the constructor's throw leaves nothing behind.
        SSL_free(m_ssl);
        SSL_CTX_free(m_context);
        ::close(m_socket);
        throw std::runtime_error("TLS handshake with 127.0.0.1:" + std::to_string(port) + " failed");
    }
}

RawConnection::~RawConnection() {
    if (m_ssl != nullptr) {
        SSL_free(m_ssl);
        SSL_CTX_free(m_context);
    }
    ::close(m_socket);
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const int sent = m_ssl != nullptr
                             ? SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()))
                             : static_cast<int>(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void RawConnection::HalfClose() { ::shutdown(m_socket, SHUT_WR); }

std::string RawConnection::ReadSome(bool& closed) {
    char buffer[16384];
    errno = 0;
    const int got = m_ssl != nullptr ? SSL_read(m_ssl, buffer, sizeof buffer)
                                     : static_cast<int>(::recv(m_socket, buffer, sizeof buffer, 0));
    if (got > 0) {
        return std::string(buffer, static_cast<std::size_t>(got));
    }
    const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
    closed = m_ssl != nullptr ? SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN || !timedOut : got == 0 || !timedOut;
    return {};
}

std::vector<HttpAnswer> RawConnection::ReadAnswers(bool& closed, std::size_t atMost) {
    std::vector<HttpAnswer> answers;
    std::string pending;
    closed = false;
    while (answers.size() < atMost) {
        const std::size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            HttpAnswer answer;
            answer.status = std::stoi(pending.substr(9, 3));
            std::size_t length = 0;
            for (std::size_t line = pending.find("\r\n") + 2; line < headEnd;) {
                const std::size_t lineEnd = pending.find("\r\n", line);
                const std::size_t colon = pending.find(':', line);
                const std::string name = pending.substr(line, colon - line);
                const std::string value = pending.substr(colon + 2, lineEnd - colon - 2);
                answer.headers.emplace(name, value);
                if (name == "Content-Length") {
                    length = std::stoul(value);
                }
                line = lineEnd + 2;
            }
            if (pending.size() >= headEnd + 4 + length) {
                answer.body = pending.substr(headEnd + 4, length);
                answers.push_back(std::move(answer));
                pending.erase(0, headEnd + 4 + length);
                continue;
            }
        }
        const std::string piece = ReadSome(closed);
        if (piece.empty()) {
            break;
        }
        pending += piece;
    }
    return answers;
}

std::size_t RawConnection::Receive(std::size_t bytes) {
    std::size_t received = 0;
    bool closed = false;
    while (received < bytes) {
        const std::string piece = ReadSome(closed);
        if (piece.empty()) {
            break;
        }
        received += piece.size();
    }
    return received;
}

std::string RawConnection::ReadSlowly(std::size_t bytes, std::chrono::milliseconds pause) {
    const int small = 16384;
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string received;
    bool closed = false;
    while (received.size() < bytes) {
        std::this_thread::sleep_for(pause);
        const std::string piece = ReadSome(closed);
        if (piece.empty()) {
            break;
        }
        received += piece;
    }
    return received;
}
