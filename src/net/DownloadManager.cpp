/*
 * Keeps the download queue as children of one holder object and runs its items one after another.
 * The Download functions only append a Queued item; Update starts it, and a finished item calls
 * Update again for the next. Aborts mark items Done at once, while m_reportsOwed holds back the
 * next start until a started transfer has really ended. The cursor m_currentDownloadInd and the
 * mark m_doneBelow are child indices, so they mean something only for the current holder.
 */
#include "net/DownloadManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace Quenby {

Platform::Handle<Platform::SceneObject> DownloadManager::m_downloaderObj;
std::int32_t DownloadManager::m_currentDownloadInd = 0;
std::size_t DownloadManager::m_doneBelow = 0;
bool DownloadManager::m_stepping = false;
int DownloadManager::m_reportsOwed = 0;

void DownloadManager::Reset() {
    m_downloaderObj.Reset();
    m_currentDownloadInd = 0;
    m_doneBelow = 0;
    m_stepping = false;
    m_reportsOwed = 0;
}

DownloadData& DownloadManager::Enqueue(DownloadType type) {
    Platform::SceneObject* holder = m_downloaderObj.Get();
    if (!holder) {
        holder = &Platform::Engine::Instance().ActiveScene().CreateRoot("Downloader");
        m_downloaderObj = holder->GetHandle();
        // The mark belongs to the old holder's children. Left at 5 with three new items, it would
        // make a full abort visit none of them and Update jump straight to the last.
        m_doneBelow = 0;
    }
    DownloadData& item = holder->AddChild("Download " + ToString(type)).AddComponent<DownloadData>();
    item.type = type;
    return item;
}

void DownloadManager::DownloadTexture(std::string uri, DownloadData::DoneReceiver OnDone,
                                      DownloadData::ProgressReceiver onProgress) {
    Download(DownloadType::Texture, std::move(uri), std::move(OnDone), std::move(onProgress));
}

void DownloadManager::Download(DownloadType downloadType, std::string uri, DownloadData::DoneReceiver OnDone,
                               DownloadData::ProgressReceiver onProgress) {
    DownloadData& item = Enqueue(downloadType);
    item.url = std::move(uri);
    item.Callback_OnDone = std::move(OnDone);
    item.Callback_OnProgress = std::move(onProgress);
}

void DownloadManager::DownloadAndSaveLocal(DownloadType downloadType, std::string uri, std::string pathToSave,
                                           DownloadData::DoneWebClientReceiver OnDone,
                                           DownloadData::ProgressReceiver onProgress) {
    DownloadData& item = Enqueue(downloadType);
    // Sends StartDownload down the file path, where the type is not looked at; it still names the
    // item and selects it for aborts by type.
    item.useWebClient = true;
    item.url = std::move(uri);
    item.pathToSave = std::move(pathToSave);
    item.Callback_OnDoneWebClient = std::move(OnDone);
    item.Callback_OnProgress = std::move(onProgress);
}

template <typename F>
void DownloadManager::ForEachItem(std::size_t from, F&& visit) {
    Platform::SceneObject* holder = m_downloaderObj.Get();
    if (!holder) return;
    for (std::size_t i = from; i < holder->ChildCount(); ++i)
        if (auto* item = holder->Child(i).GetComponent<DownloadData>()) visit(*item);
}

void DownloadManager::AbortDownload(const std::string& uri) {
    ForEachItem(0, [&](DownloadData& item) {
        if (item.url != uri) return;
        if (item.webRequest) item.webRequest->Abort();
        // A Queued item marked Done is passed over by Update without starting, so its receivers
        // are not called.
        item.state = DownloadState::Done;
    });
}

void DownloadManager::AbortAllDownloadsofType(DownloadType downloadType) {
    // Items below the mark are Done (Done is final), so aborting them again changes nothing: a
    // queue torn down item by item pays for one pass, not one pass per item.
    ForEachItem(m_doneBelow, [&](DownloadData& item) {
        if (downloadType != DownloadType::All && item.type != downloadType) return;
        if (item.state == DownloadState::Downloading) {
            if (item.useWebClient) {
                if (item.m_webClient) item.m_webClient->CancelAsync();
            } else if (item.webRequest) {
                item.webRequest->Abort();
            }
        }
        item.state = DownloadState::Done;
    });
    // Only a full abort leaves every child Done, so only it may raise the mark. With 5 children
    // the mark becomes 5; after two more are queued, the next Update moves the cursor from 0 to
    // max(0, min(5, 6)) = 5, the first new item.
    if (Platform::SceneObject* holder = m_downloaderObj.Get(); holder && downloadType == DownloadType::All)
        m_doneBelow = holder->ChildCount();
    if (downloadType == DownloadType::All) m_currentDownloadInd = 0;
}

void DownloadManager::Update() {
    // A transfer that ends inside the step (refused at its start) is passed by the running step.
    if (m_stepping) return;
    m_stepping = true;
    // Clears the flag on every way out, a throwing StartDownload included; a flag left set would
    // turn all later calls away.
    struct Unset {
        ~Unset() { m_stepping = false; }
    } unset;
    Platform::SceneObject* holder = m_downloaderObj.Get();
    if (!holder || holder->ChildCount() == 0) return;
    // Taken once, so an item queued during this step waits for the next call.
    const auto last = static_cast<std::int32_t>(holder->ChildCount()) - 1;
    if (m_currentDownloadInd > last) m_currentDownloadInd = last;
    // Past the items known to be Done in one move rather than one per call.
    m_currentDownloadInd = std::max(m_currentDownloadInd, std::min(static_cast<std::int32_t>(m_doneBelow), last));
    for (;;) {
        DownloadData* item = holder->Child(static_cast<std::size_t>(m_currentDownloadInd)).GetComponent<DownloadData>();
        if (!item) return;
        if (item->state == DownloadState::Queued) {
            // An aborted item may be Done while its transfer is still ending; the next one waits
            // for that report, which calls Update again.
            if (m_reportsOwed > 0) return;
            item->StartDownload();
            // Done right after the start means the item ended within the call and its report is
            // settled, so the loop may start another; otherwise its transfer is now running.
            if (item->state != DownloadState::Done) return;
        }
        // At the end the cursor rests on the last Done item rather than past it; once another is
        // queued, `last` grows and the next call steps on to it.
        if (item->state == DownloadState::Downloading || m_currentDownloadInd >= last) return;
        ++m_currentDownloadInd;
    }
}

}  // namespace Quenby
