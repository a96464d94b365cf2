/*
 * Runs one queued transfer from its start to its report. StartDownload hands a file transfer to
 * the web client, which ends in Callback_ContentDownloaded, and an in-memory one to LoadTexture or
 * LoadMovie, where Await drives the request and passes its end to Local_OnDone. Both endings keep
 * one order: state Done, Reported, the receiver, then DownloadManager::Update. The shared count
 * m_reportsOwed rises at the start and falls in Reported, so the queue can tell an ended transfer
 * from one merely marked Done.
 */
#include "net/DownloadData.h"

#include <filesystem>
#include <stdexcept>

#include "net/DownloadManager.h"
#include "net/FetchPolicy.h"
#include "platform/core/Guard.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

void DownloadData::StartDownload() {
    state = DownloadState::Downloading;
    m_owesReport = true;
    ++DownloadManager::m_reportsOwed;
    if (useWebClient) {
        m_webClient = std::make_unique<Platform::WebClient>();
        m_webClient->onCompleted = [this](Platform::WebClient& sender, const Platform::WebDownloadCompletion& record) {
            Callback_ContentDownloaded(sender, record);
        };
        m_webClient->onProgress = [this](Platform::WebClient& sender, const Platform::WebDownloadProgress& progress) {
            Callback_ContentDownloadProgress(sender, progress);
        };
        // A refusal ends through the same callback as a real transfer, still inside the
        // DownloadManager::Update that started the item. The nested Update returns at once, and
        // the running one finds the item Done and moves on.
        if (auto refusal = FetchPolicy::Refusal(url, GeneralData::localDataPath)) {
            Utils::DebugLog(*refusal);
            Callback_ContentDownloaded(*m_webClient,
                                       {Platform::WebResult::Failure(Platform::WebError::Refused, *refusal)});
            return;
        }
        m_webClient->DownloadFileAsync(url, pathToSave);
        return;
    }
    auto onDone = [this](const Platform::WebRequest& request) { Local_OnDone(request); };
    switch (type) {
        case DownloadType::Video:
            StartTask(LoadMovie(onDone, Callback_OnProgress));
            break;
        case DownloadType::Texture:
            StartTask(LoadTexture(onDone, Callback_OnProgress));
            break;
        case DownloadType::All:
            // All names no kind of transfer: the item ends at once instead of holding the queue.
            Local_OnDone(Platform::WebRequest::Failed(
                url, Platform::WebResult::Failure(Platform::WebError::Refused,
                                                  "a download of type All names no transfer: " + url)));
            break;
    }
}

Platform::Task DownloadData::Await(Platform::WebRequest& request, RequestDone onDone, ProgressReceiver onProgress) {
    // The answer is delivered in the notification step it lands in; the task reports progress
    // once a frame and delivers an abort, which ends the request without a landing.
    bool delivered = false;
    // Set before Send, so the ending cannot come before its handler. The flag is raised ahead of
    // onDone, so a receiver that throws is not called again after the loop.
    request.SetOnDone([&request, &delivered, onDone] {
        delivered = true;
        onDone(request);
    });
    request.Send();
    while (!request.IsDone()) {
        // A failing progress receiver is logged; the transfer goes on, so the queue is not held.
        if (onProgress) Platform::Guard([&] { onProgress(request.Progress()); });
        co_await Platform::NextFrame{};
    }
    if (!delivered) onDone(request);
}

Platform::Task DownloadData::LoadTexture(RequestDone onDone, ProgressReceiver onProgress) {
    // Kept in the member so that DownloadManager can abort it; LoadMovie's request is a local of
    // its coroutine, which the aborts cannot reach.
    webRequest = std::make_unique<Platform::WebRequest>(FetchPolicy::Get(url, true));
    co_await Await(*webRequest, std::move(onDone), std::move(onProgress));
    webRequest.reset();
}

Platform::Task DownloadData::LoadMovie(RequestDone onDone, ProgressReceiver onProgress) {
    Utils::DebugLog("LoadMovie: " + url);
    Platform::WebRequest request = FetchPolicy::Get(url, false);
    co_await Await(request, std::move(onDone), std::move(onProgress));
}

void DownloadData::Reported() {
    // Lowers the count once per start: an item that has ended and is destroyed later comes here
    // twice, and the second call changes nothing.
    if (!m_owesReport) return;
    m_owesReport = false;
    --DownloadManager::m_reportsOwed;
}

void DownloadData::Local_OnDone(const Platform::WebRequest& request) {
    state = DownloadState::Done;
    Reported();
    // The next item starts even when the receiver fails.
    struct Next {
        // Runs after the receiver, so an item the receiver queues is already in line. Guard
        // matters here because an exception leaving a destructor would end the program.
        ~Next() {
            Platform::Guard([] { DownloadManager::Update(); });
        }
    } next;
    if (Callback_OnDone) Callback_OnDone(request, url);
}

void DownloadData::Callback_ContentDownloadProgress(Platform::WebClient&,
                                                    const Platform::WebDownloadProgress& progress) {
    // Without a total there is no fraction to give; 512 of 2048 bytes gives 0.25.
    if (progress.totalBytesToReceive == 0) return;
    Platform::Guard([&] {
        if (Callback_OnProgress)
            Callback_OnProgress(static_cast<float>(progress.bytesReceived) /
                                static_cast<float>(progress.totalBytesToReceive));
    });
}

void DownloadData::Callback_ContentDownloaded(Platform::WebClient&, const Platform::WebDownloadCompletion& record) {
    if (!record.error || record.cancelled) {
        Platform::Guard([&] {
            if (std::filesystem::exists(pathToSave)) std::filesystem::remove(pathToSave);
        });
    }
    state = DownloadState::Done;
    Reported();
    struct Next {
        ~Next() {
            Platform::Guard([] { DownloadManager::Update(); });
        }
    } next;
    // The item is already Done and reported, and `next` still runs while the exception unwinds, so
    // a missing receiver does not hold the queue.
    if (!Callback_OnDoneWebClient)
        throw std::invalid_argument("the download of " + url + " to " + pathToSave + " has no completion receiver");
    Callback_OnDoneWebClient(record, pathToSave);
}

void DownloadData::OnDestroy() {
    // An item destroyed in mid-transfer still owes its report; left unsettled, the count would
    // stay above zero and Update would start no Queued item.
    Reported();
    DownloadManager::AbortAllDownloadsofType(DownloadType::All);
}

}  // namespace Quenby
