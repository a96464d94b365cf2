#include "platform/web/WebRequest.h"

#include <stdexcept>

#include "platform/web/WebService.h"

namespace Quenby::Platform {

namespace {
const WebResult kPending;
const std::string kEmpty;
}  // namespace

WebRequest WebRequest::Get(std::string url) {
    WebTransferSpec job;
    job.url = std::move(url);
    return WebRequest(std::move(job));
}

WebRequest WebRequest::GetImage(std::string url) {
    WebTransferSpec job;
    job.url = std::move(url);
    job.sink = WebSink::Image;
    return WebRequest(std::move(job));
}

WebRequest WebRequest::PostForm(std::string url, const WebForm& form) {
    WebTransferSpec job;
    job.method = WebMethod::Post;
    job.url = std::move(url);
    job.body = form.Encode();
    job.contentType = WebForm::kMediaType;
    return WebRequest(std::move(job));
}

WebRequest WebRequest::Failed(std::string url, WebResult failure) {
    WebTransferSpec job;
    job.url = std::move(url);
    WebRequest request(std::move(job));
    request.m_state = std::make_shared<WebTransferState>();
    request.m_state->done = true;
    request.m_state->result = std::move(failure);
    return request;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        Release();
        m_job = std::move(other.m_job);
        m_onDone = std::move(other.m_onDone);
        m_state = std::move(other.m_state);
    }
    return *this;
}

WebRequest::~WebRequest() { Release(); }

void WebRequest::Release() noexcept {
    if (m_state && m_state->service) m_state->service->Detach(*m_state);
    m_state.reset();
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (m_state) throw std::logic_error("request header " + name + " set after the request to " + Url() + " was sent");
    m_job.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send() {
    if (m_state && m_state->done && !m_state->id) return;
    if (m_state) throw std::logic_error("the request to " + Url() + " was sent twice");
    m_state = WebService::Instance().Start(m_job);
    m_state->onDone = m_onDone;
}

void WebRequest::SetOnDone(std::function<void()> receiver) {
    if (m_state && m_state->id) throw std::logic_error("done receiver set after the request to " + Url() + " was sent");
    m_onDone = std::move(receiver);
}

void WebRequest::Abort() {
    if (m_state && m_state->service) m_state->service->Abort(*m_state);
}

float WebRequest::Progress() const {
    if (!m_state) return 0;
    if (m_state->done) return 1;
    if (m_state->total <= 0) return 0;
    return static_cast<float>(m_state->received) / static_cast<float>(m_state->total);
}

const WebResult& WebRequest::Result() const { return m_state && m_state->done ? m_state->result : kPending; }

const std::string& WebRequest::Text() const { return m_state ? m_state->body : kEmpty; }

std::span<const std::uint8_t> WebRequest::Bytes() const {
    const std::string& body = Text();
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

}  // namespace Quenby::Platform
