#include "http/HttpsEngine.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/file.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/ServerLog.h"
#include "http/ConnectionAdmission.h"
#include "http/HttpDate.h"
#include "http/OpenFile.h"
#include "http/RequestChecks.h"
#include "http/TlsStream.h"
#include "http/UploadedFile.h"
#include "http/UrlText.h"
#include "http/Utf8.h"

namespace QuenbyServer {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeadLimit = 16 * 1024;
constexpr std::size_t kBodyLimit = 64 * 1024;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kFirstRead = 4096;
// Before a connection is closed, what the client still sends is read and dropped (up to 1 MiB, for
// 2 s at most, until it is quiet for half a second), so that closing with unread bytes does not
// reset the connection before the client has read the answer.
constexpr std::size_t kLingerBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::chrono::milliseconds kLingerQuiet{500};
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string Seconds(std::chrono::milliseconds time) {
    const auto millis = time.count();
    return millis % 1000 == 0 ? std::to_string(millis / 1000) + " s" : std::to_string(millis) + " ms";
}

// The Date of an answer, formatted once a second per thread.
const std::string& CurrentDate() {
    thread_local std::time_t formattedAt = 0;
    thread_local std::string date;
    const std::time_t now = std::time(nullptr);
    if (now != formattedAt) {
        formattedAt = now;
        date = HttpDate::Format(now);
    }
    return date;
}

}  // namespace

struct HttpsEngine::Impl {
    Impl(const HttpsEngineSettings& engineSettings, Handler requestHandler, Refusal engineRefusal, Planner bodyPlanner)
        : settings(engineSettings),
          handler(std::move(requestHandler)),
          refusal(std::move(engineRefusal)),
          planner(std::move(bodyPlanner)),
          admission({settings.maxConnections, settings.maxPerAddress, settings.silentBudget, settings.silentGrace}),
          contexts(MakeContexts(settings.threads)) {}

    // One I/O context per thread, each connection on one of them for its whole life: its steps
    // never move between threads and need no locks.
    static std::vector<std::unique_ptr<net::io_context>> MakeContexts(int threads) {
        std::vector<std::unique_ptr<net::io_context>> made;
        for (int index = 0; index < std::max(threads, 1); ++index) {
            made.push_back(std::make_unique<net::io_context>(1));
        }
        return made;
    }

    ~Impl() { closing = true; }

    class Session;

    void Accept();
    void OnAccept(const ErrorCode& error, tcp::socket socket);
    void SessionEnded();
    void PauseAccepting();
    void TryResume();
    void ResumeAccepting();
    void LogAtMostEveryMinute(Clock::time_point& last, const std::string& line);
    void RunIo(net::io_context& context);

    const HttpsEngineSettings settings;
    const Handler handler;
    const Refusal refusal;
    const Planner planner;

    // Declared before the contexts: sessions that the contexts still hold leave it when they go.
    ConnectionAdmission admission;
    std::atomic<bool> closing{false};
    std::atomic<bool> acceptPaused{false};
    std::mutex mutex;
    bool stopRequested = false;

    ssl::context tls{ssl::context::tls_server};
    std::vector<std::unique_ptr<net::io_context>> contexts;
    tcp::acceptor acceptor{*contexts.front()};
    net::steady_timer acceptRetry{*contexts.front()};
    // On the first context's thread, like the acceptor:
    std::size_t nextContext = 0;
    bool newcomer = false;  // a connection waits in the listen queue while accepting is paused
    std::uint64_t pauses = 0;
    Clock::time_point lastCapLog;
    Clock::time_point lastAddressLog;
};

// One connection, from the TLS handshake to its close. Every step runs on the thread of the
// connection's I/O context; the timer bounds the step under way by cancelling the socket's
// operations.
class HttpsEngine::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpsEngine::Impl& engine, tcp::socket socket)
        : m_engine(engine), m_stream(std::move(socket), engine.tls), m_timer(m_stream.get_executor()) {
        ErrorCode error;
        const tcp::endpoint peer = m_stream.lowest_layer().remote_endpoint(error);
        m_client = error ? "?" : peer.address().to_string();
    }

    ~Session() {
        if (m_id) {
            m_engine.admission.Leave(*m_id);
        }
        m_engine.SessionEnded();
    }

    const std::string& Client() const { return m_client; }

    // Asks the connection's own thread to close it, from any thread.
    ConnectionAdmission::Closer Closer() {
        return [executor = m_stream.get_executor(), weak = weak_from_this()] {
            net::post(executor, [weak] {
                if (const std::shared_ptr<Session> self = weak.lock()) {
                    self->Close();
                }
            });
        };
    }

    // Waits for the client's first bytes (a connection that sends nothing stays silent, within
    // the silent budget), then makes the TLS handshake.
    void Start(ConnectionAdmission::Id id) {
        m_id = id;
        Arm(m_engine.settings.handshakeTimeout);
        m_stream.lowest_layer().async_wait(tcp::socket::wait_read, [self = shared_from_this()](const ErrorCode& error) {
            if (error) {
                self->Close();
                return;
            }
            self->m_engine.admission.Busy(*self->m_id);
            self->m_stream.async_handshake(ssl::stream_base::server, [self](const ErrorCode& failed) {
                self->Disarm();
                if (failed) {
                    self->Close();
                } else {
                    self->AwaitRequest();
                }
            });
        });
    }

    void Close() {
        Disarm();
        ErrorCode ignored;
        m_stream.lowest_layer().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.lowest_layer().close(ignored);
    }

private:
    void Arm(std::chrono::milliseconds limit) {
        m_timedOut = false;
        const std::uint64_t armed = ++m_armed;
        m_timer.expires_after(limit);
        m_timer.async_wait([weak = weak_from_this(), armed](const ErrorCode& error) {
            const std::shared_ptr<Session> self = weak.lock();
            if (!error && self && self->m_armed == armed) {
                self->TimeOut();
            }
        });
    }

    // Bounds sending a whole answer with one timer: it times out only once `limit` has passed
    // since the client last took bytes (m_progressAt), so a piece sent costs no timer of its own.
    void ArmUntilStalled(std::chrono::milliseconds limit) {
        m_timedOut = false;
        m_progressAt = Clock::now();
        AwaitStall(++m_armed, limit);
    }

    void AwaitStall(std::uint64_t armed, std::chrono::milliseconds limit) {
        m_timer.expires_at(m_progressAt + limit);
        m_timer.async_wait([weak = weak_from_this(), armed, limit](const ErrorCode& error) {
            const std::shared_ptr<Session> self = weak.lock();
            if (error || !self || self->m_armed != armed) {
                return;
            }
            if (Clock::now() - self->m_progressAt < limit) {
                self->AwaitStall(armed, limit);
            } else {
                self->TimeOut();
            }
        });
    }

    void TimeOut() {
        m_timedOut = true;
        ErrorCode ignored;
        m_stream.lowest_layer().cancel(ignored);
    }

    void Disarm() {
        ++m_armed;
        m_timer.cancel();
    }

    void AwaitRequest() {
        m_parser.emplace();
        m_uploadParser.reset();
        m_upload.reset();
        m_parser->header_limit(kHeadLimit);
        // With a planner the body's limit is known only once it has seen the head.
        m_parser->body_limit(m_engine.planner ? std::numeric_limits<std::uint64_t>::max() : kBodyLimit);
        m_log = {};
        m_answered = false;
        m_isHead = false;
        m_version = 11;
        if (m_buffer.size() > 0) {
            ReadHead();
            return;
        }
        // An idle connection holds no buffers: they are freed here and taken anew when the next
        // request arrives.
        ReleaseBuffers();
        Arm(m_engine.settings.idleTimeout);
        m_engine.admission.Idle(*m_id);
        if (m_engine.acceptPaused) {
            m_engine.ResumeAccepting();
        }
        m_stream.async_wait_readable([self = shared_from_this()](const ErrorCode& error) {
            if (error) {
                self->Disarm();
                self->Close();
                return;
            }
            self->m_stream.async_read_some(self->m_buffer.prepare(kFirstRead),
                                           [self](const ErrorCode& failed, std::size_t length) {
                                               self->Disarm();
                                               self->m_buffer.commit(length);
                                               if (failed) {
                                                   self->Close();
                                               } else {
                                                   self->m_engine.admission.Busy(*self->m_id);
                                                   self->ReadHead();
                                               }
                                           });
        });
    }

    void ReleaseBuffers() {
        m_buffer.shrink_to_fit();
        std::vector<char>().swap(m_out);
        std::string().swap(m_head);
    }

    void ReadHead() {
        m_started = Clock::now();
        Arm(m_engine.settings.headTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                                    self->Disarm();
                                    self->OnHead(error);
                                });
    }

    void OnHead(const ErrorCode& error) {
        if (error) {
            Refuse(error, m_engine.settings.headTimeout);
            return;
        }
        NoteRequestLine();
        if (auto refusal = RequestChecks::HeadRefusal(m_parser->get().version(), Headers())) {
            m_keepAlive = false;
            Answer(m_engine.refusal(refusal->status, refusal->message));
            return;
        }
        // Only a request with a body has one to plan; the others (every GET) go on at once.
        if (m_engine.planner && !m_parser->is_done() && !PlanBody()) {
            return;
        }
        if (!m_uploadParser && m_parser->is_done()) {
            Dispatch();
            return;
        }
        const bool expectsContinue = boost::beast::iequals(Fields()[http::field::expect], "100-continue");
        if (!expectsContinue) {
            ReadBody();
            return;
        }
        Arm(m_engine.settings.sendTimeout);
        net::async_write(m_stream, net::buffer(kContinue.data(), kContinue.size()),
                         [self = shared_from_this()](const ErrorCode& failed, std::size_t) {
                             self->Disarm();
                             if (failed) {
                                 self->Close();
                             } else {
                                 self->ReadBody();
                             }
                         });
    }

    // Asks the planner how to read the body; false when the request is answered already.
    bool PlanBody() {
        HttpRequest head = RequestOfHead();
        HttpsEngine::BodyPlan plan = m_engine.planner(head);
        if (plan.refusal) {
            m_keepAlive = false;
            Answer(std::move(*plan.refusal));
            return false;
        }
        const std::uint64_t limit = plan.uploadFolder.empty() ? kBodyLimit : plan.uploadLimit;
        if (m_parser->content_length().value_or(0) > limit) {
            m_uploadLimit = limit;
            Refuse(http::error::body_limit, m_engine.settings.bodyTimeout, !plan.uploadFolder.empty());
            return false;
        }
        if (plan.uploadFolder.empty()) {
            m_parser->body_limit(kBodyLimit);
            return true;
        }
        std::string name = (plan.uploadFolder / "upload-XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            const std::string reason = std::strerror(errno);
            ServerLog::Write("quenby-server: cannot take an upload into " + plan.uploadFolder.string() + ": " + reason);
            m_keepAlive = false;
            Answer(m_engine.refusal(507, "the server cannot store the upload now; its log tells why"));
            return false;
        }
        m_upload = std::make_shared<UploadedFile>(name);
        m_uploadLimit = plan.uploadLimit;
        m_uploadParser.emplace(std::move(*m_parser));
        m_uploadParser->body_limit(plan.uploadLimit);
        boost::beast::file file;
        file.native_handle(fd);
        ErrorCode ignored;
        m_uploadParser->get().body().reset(std::move(file), ignored);
        return true;
    }

    // An upload is read piece by piece, each within the body time-out, since a large one may
    // take far longer as a whole.
    void ReadUpload() {
        if (m_uploadParser->is_done()) {
            Dispatch();
            return;
        }
        Arm(m_engine.settings.bodyTimeout);
        http::async_read_some(m_stream, m_buffer, *m_uploadParser,
                              [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                                  self->Disarm();
                                  if (error) {
                                      self->Refuse(error, self->m_engine.settings.bodyTimeout);
                                  } else {
                                      self->ReadUpload();
                                  }
                              });
    }

    void ReadBody() {
        if (m_uploadParser) {
            ReadUpload();
            return;
        }
        Arm(m_engine.settings.bodyTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                             self->Disarm();
                             if (error) {
                                 self->Refuse(error, self->m_engine.settings.bodyTimeout);
                             } else {
                                 self->Dispatch();
                             }
                         });
    }

    // The head of the request being read, from whichever parser reads it.
    const http::fields& Fields() const {
        if (m_uploadParser) {
            return m_uploadParser->get();
        }
        return m_parser->get();
    }

    RequestChecks::Headers Headers() const {
        RequestChecks::Headers headers;
        for (const auto& field : Fields()) {
            headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        return headers;
    }

    void NoteRequestLine() {
        const auto& message = m_parser->get();
        m_log.method = std::string(message.method_string());
        m_log.target = std::string(message.target());
        m_log.range = std::string(message[http::field::range]);
        m_isHead = message.method() == http::verb::head;
    }

    // A request that cannot be read to its end: the stream can no longer be trusted, so the
    // answer closes the connection.
    void Refuse(const ErrorCode& error, std::chrono::milliseconds limit, bool upload = false) {
        upload = upload || m_uploadParser.has_value();
        // What came of a refused upload goes at once, not when the connection ends.
        m_upload.reset();
        m_keepAlive = false;
        if (!m_uploadParser && m_parser->is_header_done()) {
            NoteRequestLine();
        }
        if (error == http::error::end_of_stream) {
            Close();
        } else if (m_timedOut) {
            Answer(m_engine.refusal(408, "the request did not arrive within " + Seconds(limit)));
        } else if (error == http::error::header_limit) {
            Answer(m_engine.refusal(431, "the request head is larger than 16 KiB"));
        } else if (error == http::error::body_limit && upload) {
            Answer(m_engine.refusal(413, "the upload is larger than the server takes (at most " +
                                             std::to_string(m_uploadLimit) + " bytes)"));
        } else if (error == http::error::body_limit) {
            Answer(m_engine.refusal(413, "the request body is too large (at most 64 KiB)"));
        } else if (error == http::error::partial_message || error == net::error::eof ||
                   error == ssl::error::stream_truncated) {
            Answer(m_engine.refusal(400, "the request ended before it was complete"));
        } else if (error.category() == http::make_error_code(http::error::bad_method).category()) {
            Answer(m_engine.refusal(400, "malformed HTTP request: " + error.message()));
        } else {
            Close();
        }
    }

    // The request as far as its head tells.
    HttpRequest RequestOfHead() const {
        HttpRequest request;
        request.client = m_client;
        request.method = m_log.method;
        request.target = m_log.target;
        request.headers = Headers();
        const std::string_view target = request.target;
        request.path = UrlText::Decoded(target.substr(0, target.find('?')), false);
        return request;
    }

    void Dispatch() {
        HttpRequest request = RequestOfHead();
        if (m_uploadParser) {
            auto& message = m_uploadParser->get();
            m_keepAlive = message.keep_alive();
            m_version = message.version();
            message.body().close();
            request.upload = std::move(m_upload);
        } else {
            auto& message = m_parser->get();
            m_keepAlive = message.keep_alive();
            m_version = message.version();
            request.body = std::move(message.body());
        }
        const std::string_view target = request.target;

        const std::uint64_t number = ++m_requests;
        if (!RequestChecks::IsKnownMethod(request.method)) {
            Answer(m_engine.refusal(501, "the method " + UrlText::Escaped(request.method) + " is not supported"));
            return;
        }
        if (!target.starts_with('/')) {
            Answer(m_engine.refusal(400, "the address " + UrlText::Escaped(target) + " does not begin with \"/\""));
            return;
        }
        if (!Utf8::IsValid(request.path) || request.path.find('\0') != std::string::npos) {
            Answer(m_engine.refusal(400, "the address " + UrlText::Escaped(target) +
                                             " is not valid UTF-8 or holds a NUL byte once decoded"));
            return;
        }
        HttpsEngine::Respond respond = [self = shared_from_this(), number](HttpResponse response) {
            net::dispatch(self->m_stream.get_executor(), [self, number, answer = std::move(response)]() mutable {
                if (number == self->m_requests) {
                    self->Answer(std::move(answer));
                }
            });
        };
        try {
            m_engine.handler(std::move(request), respond);
        } catch (const std::exception& failure) {
            ServerLog::Write(m_log.method + " " + UrlText::Escaped(m_log.target) + " failed: " + failure.what());
            Answer(m_engine.refusal(
                500, m_log.method + " " + UrlText::Escaped(m_log.target) + " failed on the server; its log tells why"));
        }
    }

    void Answer(HttpResponse response) {
        if (m_answered) {
            return;
        }
        m_answered = true;
        m_response = std::move(response);
        const int status = m_response.status;
        const bool hasBody = status >= 200 && status != 204 && status != 304;
        m_remaining = hasBody && !m_isHead ? m_response.BodyLength() : 0;
        m_offset = 0;
        m_log.status = status;
        m_log.sent = 0;

        m_head = "HTTP/1.1 " + std::to_string(status) + " " +
                 std::string(http::obsolete_reason(static_cast<http::status>(status))) + "\r\n";
        for (const auto& [name, value] : m_response.headers) {
            m_head += name + ": " + value + "\r\n";
        }
        if (hasBody) {
            m_head += "Content-Length: " + std::to_string(m_response.BodyLength()) + "\r\n";
        }
        m_head += "Date: " + CurrentDate() + "\r\n";
        if (!m_keepAlive) {
            m_head += "Connection: close\r\n";
        } else if (m_version == 10) {
            m_head += "Connection: keep-alive\r\n";
        }
        m_head += "\r\n";
        if (m_remaining > kChunk) {
            Cork(true);
        }
        ArmUntilStalled(m_engine.settings.sendTimeout);
        WriteNext();
    }

    // Sends the head (first time) and the next piece of the body as one buffer, so that a small
    // answer goes out in one TLS record; a large text goes out in pieces like a file, so that a
    // connection never holds more than one piece of it.
    void WriteNext() {
        const std::size_t headLength = m_head.size();
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, m_remaining));
        // The buffer only grows during an answer: resizing it down and up again would clear each
        // piece before it is filled.
        if (m_out.size() < headLength + want) {
            m_out.resize(headLength + want);
        }
        std::copy(m_head.begin(), m_head.end(), m_out.begin());
        m_pending = 0;
        if (m_remaining > 0 && m_response.file) {
            try {
                m_pending = m_response.file->Read(m_response.fileOffset + m_offset, m_out.data() + headLength, want);
            } catch (const std::exception& failure) {
                ServerLog::Write(failure.what());
            }
            if (m_pending == 0) {
                ServerLog::Write("media file " + m_response.file->Path().string() + " ended early at byte " +
                                 std::to_string(m_response.fileOffset + m_offset) + "; connection closed");
                Finish(false);
                return;
            }
        } else if (m_remaining > 0) {
            m_pending = want;
            const auto from = m_response.body->begin() + static_cast<std::ptrdiff_t>(m_offset);
            std::copy(from, from + static_cast<std::ptrdiff_t>(m_pending),
                      m_out.begin() + static_cast<std::ptrdiff_t>(headLength));
        }
        m_pieceLength = headLength + m_pending;
        m_pieceSent = 0;
        SendPiece();
    }

    void SendPiece() {
        m_stream.async_write_some(
            net::buffer(m_out.data() + m_pieceSent, m_pieceLength - m_pieceSent),
            [self = shared_from_this()](const ErrorCode& error, std::size_t length) { self->OnSent(error, length); });
    }

    void OnSent(const ErrorCode& error, std::size_t length) {
        if (error) {
            Finish(false);
            return;
        }
        m_progressAt = Clock::now();
        m_pieceSent += length;
        if (m_pieceSent < m_pieceLength) {
            SendPiece();
            return;
        }
        m_head.clear();
        m_offset += m_pending;
        m_remaining -= m_pending;
        m_log.sent += m_pending;
        if (m_remaining > 0) {
            WriteNext();
        } else {
            Finish(true);
        }
    }

    // While a long body goes out the kernel sends full segments only, not one per TLS record;
    // uncorking at its end sends the rest at once.
    void Cork(bool on) {
        m_corked = on;
        const int value = on ? 1 : 0;
        ::setsockopt(m_stream.lowest_layer().native_handle(), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
    }

    void Finish(bool complete) {
        Disarm();
        if (m_corked) {
            Cork(false);
        }
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started).count();
        ServerLog::Write(m_client + " " + (m_log.method.empty() ? "-" : m_log.method) + " " +
                         (m_log.target.empty() ? "-" : UrlText::Escaped(m_log.target)) + " " +
                         std::to_string(m_log.status) +
                         " range=" + (m_log.range.empty() ? "-" : UrlText::Escaped(m_log.range)) +
                         " sent=" + std::to_string(m_log.sent) + (complete ? "" : " (cut off)") + " " +
                         std::to_string(millis) + "ms");
        m_response = {};
        if (!complete) {
            Close();
        } else if (m_keepAlive) {
            AwaitRequest();
        } else {
            Linger(0, Clock::now());
        }
    }

    void Linger(std::size_t dropped, Clock::time_point since) {
        if (dropped >= kLingerBytes || Clock::now() - since >= kLingerTime) {
            Close();
            return;
        }
        Arm(kLingerQuiet);
        m_out.resize(kChunk);
        m_stream.async_read_some(net::buffer(m_out), [self = shared_from_this(), dropped, since](const ErrorCode& error,
                                                                                                 std::size_t length) {
            self->Disarm();
            if (error) {
                self->Close();
            } else {
                self->Linger(dropped + length, since);
            }
        });
    }

    struct LogEntry {
        std::string method;
        std::string target;
        std::string range;
        int status = 0;
        std::uint64_t sent = 0;
    };

    HttpsEngine::Impl& m_engine;
    TlsStream m_stream;
    net::steady_timer m_timer;
    std::uint64_t m_armed = 0;
    bool m_timedOut = false;
    std::string m_client;
    std::optional<ConnectionAdmission::Id> m_id;

    boost::beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // Takes over from m_parser after the head when the body is an upload.
    std::optional<http::request_parser<http::file_body>> m_uploadParser;
    std::shared_ptr<UploadedFile> m_upload;
    std::uint64_t m_uploadLimit = 0;
    std::uint64_t m_requests = 0;
    bool m_answered = false;
    bool m_keepAlive = false;
    bool m_isHead = false;
    unsigned m_version = 11;
    Clock::time_point m_started = Clock::now();
    LogEntry m_log;

    HttpResponse m_response;
    std::string m_head;
    std::uint64_t m_offset = 0;
    std::uint64_t m_remaining = 0;
    std::size_t m_pending = 0;
    std::vector<char> m_out;
    std::size_t m_pieceLength = 0;  // head and body bytes of m_out to send
    std::size_t m_pieceSent = 0;
    Clock::time_point m_progressAt;
    bool m_corked = false;
};

void HttpsEngine::Impl::Accept() {
    net::io_context& context = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(context.get_executor(),
                          [this](const ErrorCode& error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void HttpsEngine::Impl::OnAccept(const ErrorCode& error, tcp::socket socket) {
    if (error == net::error::operation_aborted) {
        return;
    }
    if (error) {
        // Out of descriptors or memory: wait a little instead of spinning.
        ServerLog::Write("quenby-server: cannot accept a connection: " + error.message());
        acceptRetry.expires_after(std::chrono::milliseconds(100));
        acceptRetry.async_wait([this](const ErrorCode& cancelled) {
            if (!cancelled) {
                Accept();
            }
        });
        return;
    }
    ErrorCode ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const auto session = std::make_shared<Session>(*this, std::move(socket));
    if (const auto id = admission.Admit(session->Client(), session->Closer())) {
        session->Start(*id);
    } else {
        session->Close();
        LogAtMostEveryMinute(lastAddressLog, "quenby-server: " + session->Client() + " has " +
                                                 std::to_string(settings.maxPerAddress) +
                                                 " connections open, the most one address may have "
                                                 "(--max-per-address); more from it are closed at once");
    }
    if (admission.Full()) {
        LogAtMostEveryMinute(lastCapLog, "quenby-server: " + std::to_string(settings.maxConnections) +
                                             " connections open, the most allowed (--max-connections); a new one "
                                             "takes the place of the one idle longest, or waits while all are at work");
        PauseAccepting();
        return;
    }
    Accept();
}

// At the cap, accepting waits for a newcomer in the listen queue: only then does an idle
// connection make room for it.
void HttpsEngine::Impl::PauseAccepting() {
    acceptPaused = true;
    newcomer = false;
    acceptor.async_wait(tcp::acceptor::wait_read, [this, pause = ++pauses](const ErrorCode& error) {
        // A wait of an earlier pause that ended otherwise speaks of no one now.
        if (!error && pause == pauses) {
            newcomer = true;
            TryResume();
        }
    });
}

// On the acceptor's thread: accepting goes on once there is room, or an idle connection can make
// room for a newcomer.
void HttpsEngine::Impl::TryResume() {
    if (!acceptPaused || (admission.Full() && !(newcomer && admission.MakeRoom()))) {
        return;
    }
    acceptPaused = false;
    Accept();
}

// One line when a limit is reached, not one per connection turned away.
void HttpsEngine::Impl::LogAtMostEveryMinute(Clock::time_point& last, const std::string& line) {
    if (last == Clock::time_point() || Clock::now() - last >= std::chrono::minutes(1)) {
        last = Clock::now();
        ServerLog::Write(line);
    }
}

void HttpsEngine::Impl::SessionEnded() {
    if (!closing && acceptPaused) {
        ResumeAccepting();
    }
}

// A connection closed or went idle while accepting is paused.
void HttpsEngine::Impl::ResumeAccepting() {
    net::post(acceptor.get_executor(), [this] { TryResume(); });
}

void HttpsEngine::Impl::RunIo(net::io_context& context) {
    while (true) {
        try {
            context.run();
            return;
        } catch (const std::exception& failure) {
            ServerLog::Write(std::string("quenby-server: a connection failed: ") + failure.what());
        }
    }
}

HttpsEngine::HttpsEngine(const HttpsEngineSettings& settings, const TlsSetUp& setUpTls, Handler handler,
                         Refusal refusal, Planner planner)
    : m_impl(std::make_unique<Impl>(settings, std::move(handler), std::move(refusal), std::move(planner))) {
    // OpenSSL writes to the sockets itself, without MSG_NOSIGNAL: a write to a client that has
    // gone must fail with EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = m_impl->tls.native_handle();
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    // Idle connections hand their TLS record buffers back.
    SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
    setUpTls(*context);
}

HttpsEngine::~HttpsEngine() = default;

int HttpsEngine::Bind(const std::string& host, int port) {
    tcp::resolver resolver(*m_impl->contexts.front());
    const auto addresses = resolver.resolve(host, std::to_string(port), tcp::resolver::passive);
    const tcp::endpoint endpoint = addresses.begin()->endpoint();
    tcp::acceptor& acceptor = m_impl->acceptor;
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    m_impl->Accept();
    return acceptor.local_endpoint().port();
}

void HttpsEngine::Run() {
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->stopRequested) {
            return;
        }
    }
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    for (const auto& context : m_impl->contexts) {
        work.push_back(net::make_work_guard(*context));
    }
    std::vector<std::thread> threads;
    for (std::size_t index = 1; index < m_impl->contexts.size(); ++index) {
        threads.emplace_back([this, index] { m_impl->RunIo(*m_impl->contexts[index]); });
    }
    m_impl->RunIo(*m_impl->contexts.front());
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void HttpsEngine::Stop() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->stopRequested = true;
    for (const auto& context : m_impl->contexts) {
        context->stop();
    }
}

}  // namespace QuenbyServer
