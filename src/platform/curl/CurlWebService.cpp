#include "platform/curl/CurlWebService.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <variant>

#include "platform/core/Engine.h"
#include "platform/curl/CurlTransfer.h"
#include "platform/render/ImageDecoder.h"

namespace Quenby::Platform {

namespace {

struct StartCommand {
    WebTransferId id;
    WebTransferSpec job;
};
struct CancelCommand {
    WebTransferId id;
};
using Command = std::variant<StartCommand, CancelCommand>;

struct DecodeJob {
    WebTransferEvent event;
    std::string url;
};

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be initialised");
    });
}

}  // namespace

struct CurlWebService::Impl {
    CurlSettings settings;
    std::shared_ptr<FrameWaker> waker;
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;

    std::mutex commandMutex;
    std::vector<Command> commands;
    bool stopping = false;

    std::mutex eventMutex;
    std::condition_variable eventReady;
    std::vector<WebTransferEvent> events;

    std::mutex decodeMutex;
    std::condition_variable decodeReady;
    std::deque<DecodeJob> decodeJobs;
    bool decodeStopping = false;

    std::thread network;
    std::thread decoder;

    void Post(WebTransferEvent event) {
        // Only an ending is worth a frame of its own; progress waits for the next one.
        const bool final = event.final;
        {
            std::lock_guard lock(eventMutex);
            events.push_back(std::move(event));
        }
        eventReady.notify_one();
        if (final) waker->Wake();
    }

    void Push(Command command) {
        {
            std::lock_guard lock(commandMutex);
            commands.push_back(std::move(command));
        }
        curl_multi_wakeup(multi);
    }

    void RunNetwork();
    void Finish(std::unordered_map<WebTransferId, std::unique_ptr<CurlTransfer>>& transfers, CURLMsg& message);
    void RunDecoder();
};

void CurlWebService::Impl::RunNetwork() {
    std::unordered_map<WebTransferId, std::unique_ptr<CurlTransfer>> transfers;
    for (;;) {
        std::vector<Command> pending;
        {
            std::lock_guard lock(commandMutex);
            if (stopping) break;
            pending.swap(commands);
        }
        for (Command& command : pending) {
            if (auto* start = std::get_if<StartCommand>(&command)) {
                auto transfer = std::make_unique<CurlTransfer>(start->id, std::move(start->job), settings);
                if (!transfer->SetupError()) {
                    WebTransferEvent event;
                    event.id = start->id;
                    event.final = true;
                    event.result = transfer->SetupError();
                    Post(std::move(event));
                    continue;
                }
                curl_multi_add_handle(multi, static_cast<CURL*>(transfer->Easy()));
                transfers.emplace(start->id, std::move(transfer));
            } else {
                auto it = transfers.find(std::get<CancelCommand>(command).id);
                if (it == transfers.end()) continue;
                curl_multi_remove_handle(multi, static_cast<CURL*>(it->second->Easy()));
                Post(it->second->Cancelled());
                transfers.erase(it);
            }
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) Finish(transfers, *message);
        for (auto& [id, transfer] : transfers) {
            WebTransferEvent progress;
            if (transfer->TakeProgress(progress)) Post(std::move(progress));
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, transfer] : transfers) curl_multi_remove_handle(multi, static_cast<CURL*>(transfer->Easy()));
}

void CurlWebService::Impl::Finish(std::unordered_map<WebTransferId, std::unique_ptr<CurlTransfer>>& transfers,
                                  CURLMsg& message) {
    CURL* easy = message.easy_handle;
    const CURLcode code = message.data.result;
    CurlTransfer* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    auto it = transfers.find(raw->Id());
    std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
    transfers.erase(it);
    curl_multi_remove_handle(multi, easy);
    WebTransferEvent progress;
    if (transfer->TakeProgress(progress)) Post(std::move(progress));
    WebTransferEvent event = transfer->Finish(code);
    if (transfer->Sink() != WebSink::Image || !event.result) {
        Post(std::move(event));
        return;
    }
    {
        std::lock_guard lock(decodeMutex);
        decodeJobs.push_back({std::move(event), transfer->Url()});
    }
    decodeReady.notify_one();
}

void CurlWebService::Impl::RunDecoder() {
    for (;;) {
        DecodeJob job;
        {
            std::unique_lock lock(decodeMutex);
            decodeReady.wait(lock, [&] { return decodeStopping || !decodeJobs.empty(); });
            if (decodeStopping) return;
            job = std::move(decodeJobs.front());
            decodeJobs.pop_front();
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(job.event.body.data());
        DecodedImage image = ImageDecoder::Decode({bytes, job.event.body.size()});
        if (image.texture)
            job.event.image = std::move(image.texture);
        else
            job.event.result =
                WebResult::Failure(WebError::Decode, "the image from " + job.url + " cannot be used: " + image.error);
        Post(std::move(job.event));
    }
}

CurlWebService::CurlWebService(Engine& engine, CurlWebOptions options)
    : WebService(engine, options.pacing), m_impl(std::make_unique<Impl>()) {
    InitCurlOnce();
    if (!options.caFile.empty() && !std::ifstream(options.caFile))
        throw std::runtime_error("the CA file " + options.caFile + " cannot be read");
    m_impl->waker = engine.ShareWaker();
    m_impl->settings.caFile = options.caFile;
    m_impl->settings.stallSeconds = options.stallSeconds;
    m_impl->multi = curl_multi_init();
    m_impl->share = curl_share_init();
    if (!m_impl->multi || !m_impl->share) throw std::runtime_error("libcurl cannot create its transfer handles");
    curl_share_setopt(m_impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(m_impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    m_impl->settings.share = m_impl->share;
    m_impl->network = std::thread([impl = m_impl.get()] { impl->RunNetwork(); });
    m_impl->decoder = std::thread([impl = m_impl.get()] { impl->RunDecoder(); });
}

CurlWebService::~CurlWebService() {
    {
        std::lock_guard lock(m_impl->commandMutex);
        m_impl->stopping = true;
    }
    curl_multi_wakeup(m_impl->multi);
    m_impl->network.join();
    {
        std::lock_guard lock(m_impl->decodeMutex);
        m_impl->decodeStopping = true;
    }
    m_impl->decodeReady.notify_one();
    m_impl->decoder.join();
    curl_multi_cleanup(m_impl->multi);
    curl_share_cleanup(m_impl->share);
}

void CurlWebService::StartTransfer(WebTransferId id, WebTransferSpec job) {
    m_impl->Push(StartCommand{id, std::move(job)});
}

void CurlWebService::CancelTransfer(WebTransferId id) { m_impl->Push(CancelCommand{id}); }

std::vector<WebTransferEvent> CurlWebService::TakeEvents(std::chrono::steady_clock::duration wait) {
    std::vector<WebTransferEvent> taken;
    std::unique_lock lock(m_impl->eventMutex);
    if (wait > wait.zero()) m_impl->eventReady.wait_for(lock, wait, [&] { return !m_impl->events.empty(); });
    taken.swap(m_impl->events);
    return taken;
}

}  // namespace Quenby::Platform
