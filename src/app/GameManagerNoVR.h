#pragma once
// The application controller of the phone scene "MediaPlayer_NoVR": fixes the screen settings,
// sets up the global data, then checks the server, registers the device, fetches this device's
// votes and the catalog (keeping a local copy), and hands over to the phone catalog. Without the
// server it counts down and ends the application. It also logs the deep links it receives. A film
// given on the command line plays at once instead, without the server.

#include <memory>
#include <optional>
#include <string>

#include "app/ApplicationController.h"
#include "app/DeepLinkData.h"
#include "platform/core/Handle.h"
#include "platform/services/AtomicFileWriter.h"
#include "platform/services/DeepLinkListener.h"

namespace Quenby::Platform {
class Button;
class Image;
}  // namespace Quenby::Platform

namespace Quenby {

class GameManagerNoVR : public ApplicationController {
public:
    Platform::Handle<Platform::Button> m_btnCardboard;
    Platform::Handle<Platform::Image> m_imgCardboardLogo;
    std::optional<DeepLinkData> m_deepLinkData;

    void StartEverything();
    void Callback_Instance_LinkActivated(const Platform::DeepLink& link);

    void InitializeState() override;
    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeUI(bool bImmediate) override;
    // Whether the local copy of the catalog is still being written.
    bool WritingLocalCopy() const { return m_localCopy && !m_localCopy->Done(); }

protected:
    void Update() override;
    // The votes of this device, and the contents only while online: there is no offline path.
    std::optional<RemoteRequest> Request(RemoteCallId methodId) const override;
    void OnConnectionChecked(RemoteCallErrorType r) override;
    void OnRegistered(RemoteCallErrorType r, const Json& answer) override;
    void OnRatings(RemoteCallErrorType r, const Json& answer) override;
    bool ReadsCatalogByRecord() const override { return true; }
    void OnContents(RemoteCallErrorType r, const Json& answer, const std::vector<std::string_view>& records) override;
    void OnOlderCatalog(RemoteCallErrorType r, const Json& answer) override;

private:
    // Writes the catalog to "Catalog_Zephrin.json" under the local data folder, on a thread of its own.
    void KeepLocalCopy();
    // The catalog as the phone keeps it: each record (those of `catalog`'s "contents", then the
    // texts `records`) cleaned and its row read, into GeneralData::catalogRecords; the rest of the
    // catalog into GeneralData::jsonCatalog. Throws when a record's text is not JSON.
    static void KeepCatalog(Json catalog, const std::vector<std::string_view>& records);

    Platform::DeepLinkListener::Subscription m_deepLinkSubscription;
    std::unique_ptr<Platform::AtomicFileWriter> m_localCopy;
};

}  // namespace Quenby
