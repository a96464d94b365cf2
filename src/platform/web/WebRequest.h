#pragma once
// One web request whose answer stays in memory: a GET (body as text or bytes, or decoded as a
// JPEG/PNG image off the main thread), or a POST of a URL-encoded form. Addresses may be http:,
// https: or file://; anything else ends with WebError::UnsupportedScheme.
//
// Threads: main thread only. The request runs on the web service's thread after Send; IsDone and
// the results change only in the engine's notification step (WebService::Poll), so a task that
// polls once per frame sees a consistent state.
// Ownership: the request owns its transfer. Destroying it cancels a transfer still running; the
// answer is then dropped and nothing is reported.
// Landing: a done receiver set before Send is called in the notification step in which the answer
// arrives (not for Abort, which is done at once, nor once the request is gone), so a caller can
// act on it without waiting for its next frame.
// Outcome: Error() is empty exactly when the exchange succeeded. An HTTP status of 400 or more is
// an error (the body is still kept); Abort() makes the request done at once with an error text.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/web/WebForm.h"
#include "platform/web/WebTransfer.h"

namespace Quenby::Platform {

class Texture2D;

class WebRequest {
public:
    static WebRequest Get(std::string url);
    static WebRequest GetImage(std::string url);
    static WebRequest PostForm(std::string url, const WebForm& form);
    // A request that is already done with `failure`, for callers that refuse an address themselves
    // and still owe their receiver a finished request. Send does nothing on it.
    static WebRequest Failed(std::string url, WebResult failure);

    WebRequest(WebRequest&& other) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    const std::string& Url() const { return m_job.url; }
    // Before Send only; throws std::logic_error afterwards.
    void SetRequestHeader(std::string name, std::string value);
    // Hands the request to the web service. Throws std::logic_error when no service runs or when
    // the request was already sent (a Failed request stays as it is).
    void Send();
    // Before Send only (a Failed request takes one and never calls it); throws std::logic_error
    // afterwards.
    void SetOnDone(std::function<void()> receiver);
    // Stops the transfer: the request is done at once, with an error text. No effect once done.
    void Abort();

    bool IsSent() const { return m_state != nullptr; }
    bool IsDone() const { return m_state && m_state->done; }
    // Fraction 0..1 of the body received; 0 while the size is unknown, 1 once done.
    float Progress() const;
    const WebResult& Result() const;
    // The error text: empty on success.
    const std::string& Error() const { return Result().message; }
    long ResponseCode() const { return m_state ? m_state->status : 0; }

    // The answer's body (also for an HTTP error status); empty until done.
    const std::string& Text() const;
    std::span<const std::uint8_t> Bytes() const;
    // The decoded image of a GetImage request that succeeded, else nullptr.
    std::shared_ptr<Texture2D> Image() const { return m_state ? m_state->image : nullptr; }

private:
    explicit WebRequest(WebTransferSpec job) : m_job(std::move(job)) {}
    void Release() noexcept;

    WebTransferSpec m_job;
    std::function<void()> m_onDone;
    std::shared_ptr<WebTransferState> m_state;
};

}  // namespace Quenby::Platform
