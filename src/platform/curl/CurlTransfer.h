#pragma once
// One transfer on libcurl's easy interface, owned by the network thread of CurlWebService: builds
// the easy handle from a WebTransferSpec, collects the body (in memory, or into a temporary file
// renamed onto the destination on success), tracks progress, and turns libcurl's outcome into a
// WebResult a person can act on. Network thread only.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/web/WebTransfer.h"

struct curl_slist;
struct Curl_URL;

namespace Quenby::Platform {

struct CurlSettings {
    std::string caFile;      // extra trusted certificates (PEM); empty: the system's only
    long stallSeconds = 30;  // a transfer that receives nothing for this long fails
    void* share = nullptr;   // CURLSH* shared by every transfer (TLS sessions, DNS)
};

class CurlTransfer {
public:
    CurlTransfer(WebTransferId id, WebTransferSpec job, const CurlSettings& settings);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    // Removes a temporary file still open: a transfer dropped unfinished leaves nothing behind.
    ~CurlTransfer();

    WebTransferId Id() const { return m_id; }
    WebSink Sink() const { return m_job.sink; }
    const std::string& Url() const { return m_job.url; }
    // The easy handle (CURL*) to add to the multi handle; nullptr when set-up failed.
    void* Easy() const { return m_easy; }
    // Why set-up failed (bad address, scheme, destination); success otherwise.
    const WebResult& SetupError() const { return m_setupError; }

    // True once per change of the counts; fills a progress event.
    bool TakeProgress(WebTransferEvent& event);
    // The final event for libcurl's result code `code` (a CURLcode).
    WebTransferEvent Finish(int code);
    // The final event of a transfer stopped by its requester.
    WebTransferEvent Cancelled();

private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    // Room for the length the answer announces, so that a large body is not copied as it grows;
    // a length past kMaxReservedBody is not taken at its word before its bytes come.
    void ReserveBody();
    static constexpr std::int64_t kMaxReservedBody = 64 << 20;
    static int OnProgress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t);

    void Setup();
    WebResult Classify(int code) const;
    std::string Host() const;
    WebResult CloseFile(bool keep);
    WebTransferEvent Event(WebResult result);

    WebTransferId m_id;
    WebTransferSpec m_job;
    const CurlSettings& m_settings;
    void* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    Curl_URL* m_url = nullptr;
    WebResult m_setupError;
    char m_errorText[256] = {};

    std::string m_body;
    std::FILE* m_file = nullptr;
    std::filesystem::path m_partPath;
    std::string m_writeError;

    std::int64_t m_received = 0;
    std::int64_t m_total = 0;
    std::int64_t m_sent = 0;
    bool m_progressChanged = false;
    std::chrono::steady_clock::time_point m_lastActivity;
    bool m_stalled = false;
};

}  // namespace Quenby::Platform
