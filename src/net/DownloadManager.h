#pragma once
// The process-wide download queue. Thumbnails and posters are fetched into memory, videos are
// copied to the local cache; requests are carried out strictly one at a time, in request order,
// so completions arrive in request order. The queue is the ordered child list of the holder object
// "Downloader" (one DownloadData per child, named "Download " + the type); the holder belongs to
// the scene that made the first request and dies with it. The active application controller
// calls Update first thing every frame.
//
// Cursor rule of Update: from the item under the cursor, a Queued item is started, a Downloading
// one waited for, a Done one passed unless it is the last; it goes on until it starts or waits. An
// item that ends calls Update itself, so the next request goes out in the notification step in
// which the last one landed, not at the next frame. Nothing starts while a started item still owes
// its report (an aborted image transfer reports on its task's next run, a cancelled file transfer
// when its completion comes), so at most one transfer runs and reports keep the request order. An
// idle step costs one child lookup. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/DownloadData.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class SceneObject;
}

namespace Quenby {

class DownloadManager {
public:
    DownloadManager() = delete;

    // Queue an image transfer (type Texture) of `uri`.
    static void DownloadTexture(std::string uri, DownloadData::DoneReceiver OnDone,
                                DownloadData::ProgressReceiver onProgress);
    // Queue an in-memory transfer of `downloadType` (Texture: image, Video: raw bytes).
    static void Download(DownloadType downloadType, std::string uri, DownloadData::DoneReceiver OnDone,
                         DownloadData::ProgressReceiver onProgress);
    // Queue a transfer of `uri` to the file `pathToSave`; a failed or cancelled one leaves no file.
    static void DownloadAndSaveLocal(DownloadType downloadType, std::string uri, std::string pathToSave,
                                     DownloadData::DoneWebClientReceiver OnDone,
                                     DownloadData::ProgressReceiver onProgress);
    // Marks Done every item of address `uri` (exact), aborting its image request.
    static void AbortDownload(const std::string& uri);
    // Stops and marks Done every item of `downloadType` (every item for All, which also puts the
    // cursor back to 0).
    static void AbortAllDownloadsofType(DownloadType downloadType);
    // The per-frame step, also taken by an item that has just ended.
    static void Update();

    // The queue holder, absent until the first request and after its scene is torn down.
    static Platform::Handle<Platform::SceneObject> m_downloaderObj;
    // Index, among the holder's children, of the item the step looks at.
    static std::int32_t m_currentDownloadInd;

    // Back to the state at start-up (test fixtures).
    static void Reset();

private:
    static DownloadData& Enqueue(DownloadType type);
    // Visits the holder's items from index `from` on.
    template <typename F>
    static void ForEachItem(std::size_t from, F&& visit);

    friend class DownloadData;
    // Every item below this index is Done (set when all are aborted).
    static std::size_t m_doneBelow;
    static bool m_stepping;
    // Started items whose done receiver has not been called yet.
    static int m_reportsOwed;
};

}  // namespace Quenby
