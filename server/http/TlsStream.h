#pragma once

#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream_base.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace QuenbyServer {

// A TLS connection driven by OpenSSL straight on the socket: no buffers of its own between
// OpenSSL and the kernel, so with SSL_MODE_RELEASE_BUFFERS an idle connection holds only
// OpenSSL's session state. The asynchronous calls have the shapes of Asio's ssl::stream, for
// Beast's readers and asio::async_write. One operation at a time, on the socket's executor;
// cancelling the socket's operations (lowest_layer().cancel()) ends the one under way with
// operation_aborted. A close by the peer, with or without close_notify, reads as end of file.
class TlsStream {
public:
    using ErrorCode = boost::system::error_code;
    using Socket = boost::asio::ip::tcp::socket;
    using executor_type = Socket::executor_type;
    using lowest_layer_type = Socket;

    TlsStream(Socket socket, boost::asio::ssl::context& context);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    executor_type get_executor() { return m_socket.get_executor(); }
    Socket& lowest_layer() { return m_socket; }

    template <class Token>
    auto async_handshake(boost::asio::ssl::stream_base::handshake_type type, Token&& token) {
        if (type == boost::asio::ssl::stream_base::server) {
            SSL_set_accept_state(m_ssl);
        } else {
            SSL_set_connect_state(m_ssl);
        }
        return Perform<false>([this](std::size_t&) { return SSL_do_handshake(m_ssl); }, std::forward<Token>(token));
    }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        const boost::asio::mutable_buffer first = FirstOf(buffers);
        return Perform<true>([this, first](std::size_t& done) { return Read(first, done); },
                             std::forward<Token>(token));
    }

    // Writes as many TLS records of the buffer as the socket takes at once, so that one
    // completion covers a whole answer piece while the client keeps up.
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        const boost::asio::const_buffer first = FirstOf(buffers);
        const Wait firstWait = m_writeBlocked ? Wait::Write : Wait::None;
        m_writeBlocked = false;
        return Perform<true>([this, first](std::size_t& done) { return Write(first, done); },
                             std::forward<Token>(token), firstWait);
    }

    // Completes once a read would find something: bytes OpenSSL holds already, or the socket
    // readable. Lets an idle connection wait without a read buffer.
    template <class Token>
    auto async_wait_readable(Token&& token) {
        return Perform<false>([](std::size_t&) { return 1; }, std::forward<Token>(token),
                              HasPending() ? Wait::None : Wait::Read);
    }

private:
    enum class Wait { None, Read, Write };

    struct Outcome {
        Wait wait = Wait::None;
        ErrorCode error;
        std::size_t bytes = 0;
    };

    // One TLS call, retried each time the socket is ready for what OpenSSL wants, until it has
    // done its work or failed. The handler never runs inside the initiating call; it gets the
    // bytes moved when `kBytes`.
    template <bool kBytes, class Step>
    struct Operation {
        TlsStream& stream;
        Step step;
        Wait firstWait;
        bool started = false;

        template <class Self>
        void operator()(Self& self, ErrorCode waited = {}) {
            if (waited) {
                Complete(self, {Wait::None, waited});
                return;
            }
            const Outcome outcome = !started && firstWait != Wait::None ? Outcome{firstWait, {}} : stream.Attempt(step);
            const bool first = !started;
            started = true;
            if (outcome.wait == Wait::None && first) {
                boost::asio::post(stream.get_executor(),
                                  [self = std::move(self), outcome]() mutable { Complete(self, outcome); });
            } else if (outcome.wait == Wait::None) {
                Complete(self, outcome);
            } else {
                stream.m_socket.async_wait(outcome.wait == Wait::Read ? Socket::wait_read : Socket::wait_write,
                                           std::move(self));
            }
        }

        template <class Self>
        static void Complete(Self& self, const Outcome& outcome) {
            if constexpr (kBytes) {
                self.complete(outcome.error, outcome.bytes);
            } else {
                self.complete(outcome.error);
            }
        }
    };

    // `firstWait`: what the socket must be ready for before the first try.
    template <bool kBytes, class Step, class Token>
    auto Perform(Step step, Token&& token, Wait firstWait = Wait::None) {
        using Signature = std::conditional_t<kBytes, void(ErrorCode, std::size_t), void(ErrorCode)>;
        return boost::asio::async_compose<Token, Signature>(Operation<kBytes, Step>{*this, std::move(step), firstWait},
                                                            token, m_socket);
    }

    template <class Buffers>
    static auto FirstOf(const Buffers& buffers) {
        for (auto buffer = boost::asio::buffer_sequence_begin(buffers);
             buffer != boost::asio::buffer_sequence_end(buffers); ++buffer) {
            if (buffer->size() > 0) {
                return *buffer;
            }
        }
        return decltype(*boost::asio::buffer_sequence_begin(buffers)){};
    }

    template <class Step>
    Outcome Attempt(Step& step) {
        std::size_t done = 0;
        ERR_clear_error();
        errno = 0;
        const int result = step(done);
        return result > 0 ? Outcome{Wait::None, {}, done} : Failure(result);
    }

    int Read(boost::asio::mutable_buffer buffer, std::size_t& done);
    int Write(boost::asio::const_buffer buffer, std::size_t& done);
    bool HasPending() const;
    Outcome Failure(int result);

    Socket m_socket;
    SSL* m_ssl = nullptr;
    // The last write stopped at a full socket after moving some bytes: the next one waits for
    // room instead of trying at once.
    bool m_writeBlocked = false;
};

}  // namespace QuenbyServer
