#include "http/TlsStream.h"

#include <cerrno>
#include <new>

namespace QuenbyServer {

TlsStream::TlsStream(Socket socket, boost::asio::ssl::context& context)
    : m_socket(std::move(socket)), m_ssl(SSL_new(context.native_handle())) {
    if (m_ssl == nullptr) {
        throw std::bad_alloc();
    }
    m_socket.non_blocking(true);
    SSL_set_fd(m_ssl, static_cast<int>(m_socket.native_handle()));
    // Writes return once part of the buffer is out, and a retry may pass the same bytes anew.
    SSL_set_mode(m_ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A peer that closes its side without close_notify reads as end of file and can still be
    // answered: the answer to a request cut short is a 400, not a silent close.
    SSL_set_options(m_ssl, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Takes what the socket holds in one read, not each record's header and body apart: a vote
    // cost four reads, now one. The buffer is still released once empty.
    SSL_set_read_ahead(m_ssl, 1);
}

TlsStream::~TlsStream() { SSL_free(m_ssl); }

int TlsStream::Read(boost::asio::mutable_buffer buffer, std::size_t& done) {
    if (buffer.size() == 0) {
        return 1;
    }
    return SSL_read_ex(m_ssl, buffer.data(), buffer.size(), &done);
}

int TlsStream::Write(boost::asio::const_buffer buffer, std::size_t& done) {
    if (buffer.size() == 0) {
        return 1;
    }
    const auto* bytes = static_cast<const char*>(buffer.data());
    while (done < buffer.size()) {
        std::size_t written = 0;
        if (SSL_write_ex(m_ssl, bytes + done, buffer.size() - done, &written) != 1) {
            if (done == 0) {
                return 0;
            }
            // What went out counts; the failure shows again on the next write, which retries the
            // record OpenSSL holds.
            m_writeBlocked = SSL_get_error(m_ssl, 0) == SSL_ERROR_WANT_WRITE;
            ERR_clear_error();
            return 1;
        }
        done += written;
    }
    return 1;
}

bool TlsStream::HasPending() const { return SSL_has_pending(m_ssl) == 1; }

TlsStream::Outcome TlsStream::Failure(int result) {
    const int systemError = errno;
    switch (SSL_get_error(m_ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return {Wait::Read, {}};
        case SSL_ERROR_WANT_WRITE:
            return {Wait::Write, {}};
        case SSL_ERROR_ZERO_RETURN:
            return {Wait::None, boost::asio::error::eof};
        case SSL_ERROR_SYSCALL:
            if (ERR_peek_error() == 0 && systemError == 0) {
                return {Wait::None, boost::asio::ssl::error::stream_truncated};
            }
            if (ERR_peek_error() == 0) {
                return {Wait::None, ErrorCode(systemError, boost::system::system_category())};
            }
            break;
        default:
            break;
    }
    const unsigned long code = ERR_get_error();
    if (code == 0) {
        return {Wait::None, boost::asio::ssl::error::unexpected_result};
    }
    return {Wait::None, ErrorCode(static_cast<int>(code), boost::asio::error::get_ssl_category())};
}

}  // namespace QuenbyServer
