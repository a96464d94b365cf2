#pragma once
// The application controller of the headset scene "MediaPlayer_VR" (flavours Oculus and
// Cardboard): sets up the global data, switches the XR device on, checks the server, registers
// the device, loads the catalog (from the server, the local copy or the older local file) and
// hands over to the catalog room. Offers the pre-download of every catalog video in the Oculus
// flavour, counts down and leaves the scene when the server cannot be reached.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ApplicationController.h"
#include "app/VideoRemoteAndLocalUrl.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class Image;
class Text;
}  // namespace Quenby::Platform

namespace Quenby {

class GameManager : public ApplicationController {
public:
    BuildModality m_buildModality = BuildModality::Oculus;
    bool m_useZephrin = true;
    bool m_varnEditor = false;
    std::int32_t m_totalVideoSizeToDownload = 0;
    Platform::Handle<Platform::Image> m_prgVideoDownload;
    Platform::Handle<Platform::Text> m_txtVideoDownloadProgress;
    std::vector<VideoRemoteAndLocalUrl> m_downloadList;
    std::int32_t m_nVideoDownloading = 0;
    std::int32_t m_indVideoDownloading = 0;

    void StartEverything();
    // Switches the XR device to `newDevice` (it takes effect next frame), then onVRDeviceLoaded.
    void LoadVRDevice(const std::string& newDevice);
    void onVRDeviceLoaded(const std::string& VRDeviceName);
    std::vector<VideoRemoteAndLocalUrl> GetDownloadableVideoList() const;
    void DownloadVideoContents(const std::vector<VideoRemoteAndLocalUrl>& videoList);
    void Callback_DownloadedVideo(const std::string& localPath);
    void Callback_OnProgressDownloadVideo(float progressPerc);
    void DestroyPendingVideoDownload();

    void InitializeState() override;
    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeUI(bool bImmediate) override;

protected:
    void Update() override;
    // The contents call reads the local copy while offline; the older catalog is a local file.
    std::optional<RemoteRequest> Request(RemoteCallId methodId) const override;
    void OnConnectionChecked(RemoteCallErrorType r) override;
    void OnRegistered(RemoteCallErrorType r, const Json& answer) override;
    void OnContents(RemoteCallErrorType r, const Json& answer, const std::vector<std::string_view>& records) override;
    void OnOlderCatalog(RemoteCallErrorType r, const Json& answer) override;

private:
    bool Cardboard() const { return m_buildModality == BuildModality::Cardboard; }
    void AcceptPreDownload();
    void ShowDownloadProgress();
    // The catalog has arrived: offer the pre-download when there is something to fetch (online,
    // Oculus flavour), otherwise go to the catalog.
    void CatalogArrived();
    void PlayDropped();
};

}  // namespace Quenby
