#include "platform/curl/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace Quenby::Platform {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Spaces (as in local file paths) are accepted and sent as %20.
constexpr unsigned kUrlFlags = CURLU_ALLOW_SPACE | CURLU_URLENCODE;

// Redirects followed before a transfer fails: enough for a content server that hands its files
// to a delivery host, few enough that a loop ends at once.
constexpr long kMaxRedirects = 3;

std::string UrlPart(const std::string& url, CURLUPart part) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    char* text = nullptr;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), kUrlFlags) != CURLUE_OK ||
        curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK)
        return "";
    std::string value = text;
    curl_free(text);
    return value;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

CurlTransfer::CurlTransfer(WebTransferId id, WebTransferSpec job, const CurlSettings& settings)
    : m_id(id), m_job(std::move(job)), m_settings(settings) {
    Setup();
}

CurlTransfer::~CurlTransfer() {
    if (m_file) CloseFile(false);
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
    if (m_headers) curl_slist_free_all(m_headers);
    if (m_url) curl_url_cleanup(m_url);
}

void CurlTransfer::Setup() {
    const std::string& url = m_job.url;
    m_url = curl_url();
    if (!m_url || curl_url_set(m_url, CURLUPART_URL, url.c_str(), kUrlFlags) != CURLUE_OK) {
        m_setupError = WebResult::Failure(WebError::InvalidAddress, "the address \"" + url + "\" cannot be parsed");
        return;
    }
    const std::string scheme = Lower(UrlPart(url, CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        m_setupError =
            WebResult::Failure(WebError::UnsupportedScheme,
                               "the address " + url + " is not fetched: only http, https and file addresses are");
        return;
    }
    if (scheme == "file" && m_job.method == WebMethod::Post) {
        m_setupError =
            WebResult::Failure(WebError::UnsupportedScheme, "a form cannot be posted to the file address " + url);
        return;
    }
    if (m_job.sink == WebSink::File) {
        m_partPath = m_job.destination;
        m_partPath += ".part";
        m_file = std::fopen(m_partPath.c_str(), "wb");
        if (!m_file) {
            m_setupError = WebResult::Failure(WebError::LocalFile,
                                              "cannot write " + m_partPath.string() + ": " + std::strerror(errno));
            return;
        }
    }

    CURL* easy = curl_easy_init();
    m_easy = easy;
    curl_easy_setopt(easy, CURLOPT_CURLU, m_url);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A secure address is never left for a plain one: what it asks and what comes back stay on TLS.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "quenby/0.1");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    // Verification stays on; a private server's CA comes in through the CA file.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caFile.c_str());
    if (m_settings.share) curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(m_settings.share));
    // A transfer that receives nothing for the stall time ends instead of holding its requester
    // (OnProgress watches it; libcurl's own speed check averages over several seconds).
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, m_settings.stallSeconds);
    m_lastActivity = std::chrono::steady_clock::now();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

    if (m_job.method == WebMethod::Post) {
        // libcurl sends a request again, unasked, when a reused connection closes before any
        // answer: the server may have acted on the first copy (a vote counted twice). A form
        // therefore goes on a connection of its own, so each attempt reaches the server once.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_job.body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_job.body.size()));
        m_headers = curl_slist_append(m_headers, ("Content-Type: " + m_job.contentType).c_str());
        m_headers = curl_slist_append(m_headers, "Expect:");
    }
    for (const auto& [name, value] : m_job.headers)
        m_headers = curl_slist_append(m_headers, (name + ": " + value).c_str());
    if (m_headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const std::size_t length = size * count;
    if (!transfer.m_file) {
        if (transfer.m_body.empty()) transfer.ReserveBody();
        transfer.m_body.append(data, length);
        return length;
    }
    if (std::fwrite(data, 1, length, transfer.m_file) != length) {
        transfer.m_writeError = "cannot write " + transfer.m_partPath.string() + ": " + std::strerror(errno);
        return 0;
    }
    return length;
}

void CurlTransfer::ReserveBody() {
    curl_off_t length = -1;
    if (curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0)
        m_body.reserve(static_cast<std::size_t>(std::min<curl_off_t>(length, kMaxReservedBody)));
}

int CurlTransfer::OnProgress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t sent) {
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const auto time = std::chrono::steady_clock::now();
    if (now != transfer.m_received || total != transfer.m_total || sent != transfer.m_sent) {
        transfer.m_received = now;
        transfer.m_total = total;
        transfer.m_sent = sent;
        transfer.m_progressChanged = true;
        transfer.m_lastActivity = time;
        return 0;
    }
    transfer.m_stalled = time - transfer.m_lastActivity >= std::chrono::seconds(transfer.m_settings.stallSeconds);
    return transfer.m_stalled ? 1 : 0;
}

bool CurlTransfer::TakeProgress(WebTransferEvent& event) {
    if (!m_progressChanged) return false;
    m_progressChanged = false;
    event = WebTransferEvent{};
    event.id = m_id;
    event.received = m_received;
    event.total = m_total;
    return true;
}

std::string CurlTransfer::Host() const {
    char* effective = nullptr;
    if (m_easy) curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_EFFECTIVE_URL, &effective);
    std::string host = UrlPart(effective ? effective : m_job.url, CURLUPART_HOST);
    return host.empty() ? m_job.url : host;
}

WebResult CurlTransfer::Classify(int code) const {
    const std::string& url = m_job.url;
    const std::string detail = m_errorText[0] ? m_errorText : curl_easy_strerror(static_cast<CURLcode>(code));
    switch (static_cast<CURLcode>(code)) {
        case CURLE_OK: {
            long status = 0;
            curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_RESPONSE_CODE, &status);
            if (status >= 400)
                return WebResult::Failure(WebError::HttpStatus, "HTTP " + std::to_string(status) + " from " + url);
            return {};
        }
        case CURLE_WRITE_ERROR:
            return WebResult::Failure(WebError::LocalFile, m_writeError.empty() ? detail : m_writeError);
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The address's own scheme is checked at set-up: here a redirect led elsewhere.
            return WebResult::Failure(WebError::UnsupportedScheme,
                                      "the address " + url + " redirected to a scheme that is not followed (" + detail +
                                          "); a secure address is never left for a plain one");
        case CURLE_TOO_MANY_REDIRECTS:
            return WebResult::Failure(WebError::Connection, "the address " + url + " redirected more than " +
                                                                std::to_string(kMaxRedirects) + " times");
        case CURLE_URL_MALFORMAT:
            return WebResult::Failure(WebError::InvalidAddress, "the address \"" + url + "\" cannot be parsed");
        case CURLE_COULDNT_RESOLVE_HOST:
            return WebResult::Failure(WebError::Connection, "cannot resolve the host " + Host() + " of " + url);
        case CURLE_COULDNT_CONNECT:
            return WebResult::Failure(WebError::Connection,
                                      "cannot connect to " + Host() + " for " + url + ": " + detail);
        case CURLE_PEER_FAILED_VERIFICATION:
            if (detail.find("subject name") != std::string::npos || detail.find("does not match") != std::string::npos)
                return WebResult::Failure(WebError::Certificate,
                                          "certificate of " + Host() + " is not made out to that name: " + detail);
            return WebResult::Failure(WebError::Certificate,
                                      "certificate of " + Host() + " not trusted (use --ca-file)");
        case CURLE_SSL_CACERT_BADFILE:
            return WebResult::Failure(WebError::Certificate,
                                      "the CA file " + m_settings.caFile + " cannot be used: " + detail);
        case CURLE_SSL_CONNECT_ERROR:
            return WebResult::Failure(WebError::Connection, "TLS handshake with " + Host() + " failed: " + detail);
        case CURLE_OPERATION_TIMEDOUT:
            return WebResult::Failure(WebError::Stalled, "nothing received from " + Host() + " for " +
                                                             std::to_string(m_settings.stallSeconds) + " s (" + url +
                                                             ")");
        case CURLE_FILE_COULDNT_READ_FILE:
            return WebResult::Failure(WebError::LocalFile, "cannot read the file " + url);
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return WebResult::Failure(WebError::Connection,
                                      "the connection to " + Host() + " broke off during " + url + ": " + detail);
        default:
            return WebResult::Failure(WebError::Connection, "the request to " + url + " failed: " + detail);
    }
}

WebResult CurlTransfer::CloseFile(bool keep) {
    WebResult result;
    if (std::fclose(m_file) != 0 && keep)
        result = WebResult::Failure(WebError::LocalFile,
                                    "cannot write " + m_partPath.string() + ": " + std::strerror(errno));
    m_file = nullptr;
    std::error_code error;
    if (keep && result) {
        std::filesystem::rename(m_partPath, m_job.destination, error);
        if (!error) return result;
        result = WebResult::Failure(WebError::LocalFile, "cannot move " + m_partPath.string() + " to " +
                                                             m_job.destination.string() + ": " + error.message());
    }
    std::filesystem::remove(m_partPath, error);
    return result;
}

WebTransferEvent CurlTransfer::Event(WebResult result) {
    WebTransferEvent event;
    event.id = m_id;
    event.final = true;
    event.received = m_received;
    event.total = m_total;
    event.result = std::move(result);
    event.body = std::move(m_body);
    return event;
}

WebTransferEvent CurlTransfer::Finish(int code) {
    WebResult result = Classify(m_stalled ? CURLE_OPERATION_TIMEDOUT : code);
    // A body cut short by a broken connection is of no use; an error page is kept.
    if (!result && result.error != WebError::HttpStatus) m_body.clear();
    if (m_file) {
        WebResult closing = CloseFile(static_cast<bool>(result));
        if (result) result = std::move(closing);
    }
    WebTransferEvent event = Event(std::move(result));
    curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_RESPONSE_CODE, &event.status);
    return event;
}

WebTransferEvent CurlTransfer::Cancelled() {
    if (m_file) CloseFile(false);
    return Event(WebResult::Failure(WebError::Aborted, "the transfer of " + m_job.url + " was cancelled"));
}

}  // namespace Quenby::Platform
