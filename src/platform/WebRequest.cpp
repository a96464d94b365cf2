#include "platform/WebRequest.h"

#include <stdexcept>

#include "platform/WebService.h"

namespace Quenby::Platform {

namespace {
const WebResult kPending;
const std::string kEmpty;
}  // namespace

WebRequest WebRequest::Get(std::string url) {
    WebTransferSpec spec;
    spec.url = std::move(url);
    return WebRequest(std::move(spec));
}

WebRequest WebRequest::GetImage(std::string url) {
    WebTransferSpec spec;
    spec.url = std::move(url);
    spec.sink = WebSink::Image;
    return WebRequest(std::move(spec));
}

WebRequest WebRequest::PostForm(std::string url, const WebForm& form) {
    WebTransferSpec spec;
    spec.method = WebMethod::Post;
    spec.url = std::move(url);
    spec.body = form.Encode();
    spec.contentType = WebForm::kMediaType;
    return WebRequest(std::move(spec));
}

WebRequest WebRequest::Failed(std::string url, WebResult failure) {
    WebTransferSpec spec;
    spec.url = std::move(url);
    WebRequest request(std::move(spec));
    request.m_state = std::make_shared<WebTransferState>();
    request.m_state->done = true;
    request.m_state->result = std::move(failure);
    return request;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        Release();
        m_spec = std::move(other.m_spec);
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
    m_spec.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send() {
    if (m_state && m_state->done && !m_state->id) return;
    if (m_state) throw std::logic_error("the request to " + Url() + " was sent twice");
    m_state = WebService::Instance().Start(m_spec);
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
