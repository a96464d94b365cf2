#pragma once
// One entry of the download queue: a component on its own scene object, a child of the queue
// holder (see DownloadManager). It runs one transfer: an image or raw bytes into memory through
// a web request, or a file to disk through the background file client.
//
// Receivers are owned by the requester; the item only holds them. A transfer may end after the
// requester is gone, so a receiver that refers to a component should hold a Handle to it.
// States: Queued -> Downloading (StartDownload) -> Done; any state -> Done by an abort. The state
// is Done before any done receiver runs.

#include <functional>
#include <memory>
#include <string>

#include "framework/Enumerations.h"
#include "platform/core/Component.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebRequest.h"

namespace Quenby {

class DownloadData : public Platform::Component {
public:
    using DoneReceiver = std::function<void(const Platform::WebRequest& request, const std::string& url)>;
    using DoneWebClientReceiver =
        std::function<void(const Platform::WebDownloadCompletion& record, const std::string& path)>;
    using ProgressReceiver = std::function<void(float fraction)>;
    using RequestDone = std::function<void(const Platform::WebRequest& request)>;

    DownloadState state = DownloadState::Queued;
    DownloadType type = DownloadType::Texture;
    std::string url;
    std::string pathToSave;
    bool useWebClient = false;
    DoneReceiver Callback_OnDone;
    DoneWebClientReceiver Callback_OnDoneWebClient;
    ProgressReceiver Callback_OnProgress;
    // The running request of an image transfer; the finished one lives only during the done receiver.
    std::unique_ptr<Platform::WebRequest> webRequest;
    std::unique_ptr<Platform::WebClient> m_webClient;

    // Called by the queue's per-frame step only.
    void StartDownload();
    void Local_OnDone(const Platform::WebRequest& request);
    void Callback_ContentDownloaded(Platform::WebClient& sender, const Platform::WebDownloadCompletion& record);
    void Callback_ContentDownloadProgress(Platform::WebClient& sender, const Platform::WebDownloadProgress& progress);
    // The in-memory transfers, resumed once per frame: an image, or raw bytes (not abortable).
    Platform::Task LoadTexture(RequestDone onDone, ProgressReceiver onProgress);
    Platform::Task LoadMovie(RequestDone onDone, ProgressReceiver onProgress);

protected:
    // An item torn down (with its scene) stops every transfer and resets the queue's cursor.
    void OnDestroy() override;

private:
    // The item's done receiver has been called (or never will be): the queue may go on.
    void Reported();

    bool m_owesReport = false;
    Platform::Task Await(Platform::WebRequest& request, RequestDone onDone, ProgressReceiver onProgress);
};

}  // namespace Quenby
