#include "app/GameManagerNoVR.h"

#include <nlohmann/json.hpp>

#include "catalog/CatalogIntake.h"
#include "catalog/DirectFilm.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "net/DownloadManager.h"
#include "net/LocalCache.h"
#include "net/RemoteApi.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

void GameManagerNoVR::InitializeUI(bool) {
    Platform::Engine& engine = GetEngine();
    if (!engine.GetInput().GyroscopePresent() || Utils::IAmTablet()) {
        if (auto* button = m_btnCardboard.Get()) button->SetInteractable(false);
        if (auto* logo = m_imgCardboardLogo.Get()) logo->color = {1, 1, 1, 0.5f};
    }
    m_deepLinkData = DeepLinkData{};
    m_deepLinkSubscription =
        engine.GetDeepLinks().Subscribe([handle = GetHandle<GameManagerNoVR>()](const Platform::DeepLink& link) {
            if (auto* self = handle.Get()) self->Callback_Instance_LinkActivated(link);
        });
    Platform::ScreenSettings& screen = engine.GetScreen();
    screen.targetFrameRate = 60;
    screen.sleepTimeout = Platform::ScreenSettings::kNeverSleep;
    screen.orientation = Platform::ScreenOrientation::Portrait;
    GeneralData::buildModality = BuildModality::NoVR;
    StoreLastModality(BuildModality::NoVR);
    GeneralData::useZephrin = true;
    DownloadManager::AbortAllDownloadsofType(DownloadType::All);
    SetUpGlobalData();
    if (GeneralData::directFilm.empty())
        StartEverything();
    else
        OpenDirectFilm(GeneralData::directFilm);
}

void GameManagerNoVR::StartEverything() {
    Platform::Guard([&] {
        SetState(EntityState::GAMEMANAGER_CheckingInternetConnection);
        CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
    });
}

void GameManagerNoVR::Callback_Instance_LinkActivated(const Platform::DeepLink& link) {
    Platform::Guard([&] {
        auto id = link.parameters.find("id");
        if (id == link.parameters.end())
            throw std::runtime_error("deep link " + link.url + " has no query parameter \"id\"");
        Utils::DebugLog("Callback_Instance_LinkActivated " + link.url + ", " + link.rawQuery + ", " + id->second);
    });
}

void GameManagerNoVR::InitializeState() {
    switch (State()) {
        case EntityState::GAMEMANAGER_CheckingInternetConnection:
        case EntityState::GAMEMANAGER_LoadingData:
            Hide(UIobjectID::ALL);
            Show(UIobjectID::PanelWelcome);
            Show(UIobjectID::WaitTrail2);
            break;
        case EntityState::GAMEMANAGER_CatalogNavigation:
            Hide(UIobjectID::ALL);
            EntityDB::SendMessage(EntityType::CatalogManagerNoVR, "", EntityMessage::GENERIC_Create);
            break;
        case EntityState::GAMEMANAGER_CountdownToExit:
            Hide(UIobjectID::ALL);
            Show(UIobjectID::PanelNoNetwork);
            break;
        default:
            break;
    }
}

// ---- server calls and answers ----

std::optional<RemoteRequest> GameManagerNoVR::Request(RemoteCallId methodId) const {
    switch (methodId) {
        case RemoteCallId::GetMyRatings:
            return RemoteApi::GetMyRatings(GeneralData::serverUrl, GeneralData::deviceId);
        case RemoteCallId::GetAvailableContents:
            // No offline path here: without the server there is nothing to ask.
            if (!GeneralData::isOnline) return std::nullopt;
            return RemoteApi::GetAvailableContents(GeneralData::serverUrl, GeneralData::owner_id, true);
        default:
            return ApplicationController::Request(methodId);
    }
}

// After a FirstAttemptsError the call is already being tried again: its answer goes on.

void GameManagerNoVR::OnConnectionChecked(RemoteCallErrorType r) {
    GeneralData::isOnline = r == RemoteCallErrorType::NoError;
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    if (r == RemoteCallErrorType::LastAttemptError) {
        SetState(EntityState::GAMEMANAGER_CountdownToExit);
    } else {
        // The state comes first, so an answer that arrives within the call is not undone.
        SetState(EntityState::GAMEMANAGER_LoadingData);
        CallRemoteMethod(RemoteCallId::RegisterDevice, nullptr);
    }
}

void GameManagerNoVR::OnRegistered(RemoteCallErrorType r, const Json& answer) {
    r = TakeDeviceId(r, answer);
    GeneralData::isOnline = r == RemoteCallErrorType::NoError;
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    if (r == RemoteCallErrorType::LastAttemptError)
        Fatal();
    else
        CallRemoteMethod(RemoteCallId::GetMyRatings, nullptr);
}

void GameManagerNoVR::OnRatings(RemoteCallErrorType r, const Json& answer) {
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    GeneralData::myRatings.emplace();
    // The catalog is asked for whatever became of the votes.
    if (r != RemoteCallErrorType::LastAttemptError)
        Platform::Guard([&] { RemoteApi::ReadMyRatings(answer, *GeneralData::myRatings); });
    CallRemoteMethod(RemoteCallId::GetAvailableContents, nullptr);
}

void GameManagerNoVR::OnContents(RemoteCallErrorType r, const Json& answer,
                                 const std::vector<std::string_view>& records) {
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    // A record that is not JSON fails the answer, as it did when the answer was read whole.
    if (r == RemoteCallErrorType::NoError &&
        !Platform::Guard([&] { KeepCatalog(RemoteApi::ReadData(answer), records); }))
        r = FailRemoteCall();
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    if (r == RemoteCallErrorType::LastAttemptError) {
        Fatal();
        return;
    }
    KeepLocalCopy();
    SetState(EntityState::GAMEMANAGER_CatalogNavigation);
}

void GameManagerNoVR::KeepCatalog(Json catalog, const std::vector<std::string_view>& records) {
    std::vector<CatalogRecord> kept;
    auto contents = catalog.is_object() ? catalog.find("contents") : catalog.end();
    if (catalog.is_object() && contents != catalog.end() && contents->is_array()) {
        CatalogIntake intake(contents->size() + records.size());
        for (Json& record : *contents) intake.Keep(std::move(record));
        // Nesting is bounded already: the answer was cut only within JsonText's depth.
        intake.KeepTexts(records);
        kept = intake.TakeKept();
        *contents = Json::array();
    }
    GeneralData::jsonCatalog = std::move(catalog);
    GeneralData::catalogRecords = std::move(kept);
}

// The phone never reads its copy itself: a copy that cannot be written is logged and the catalog
// goes on. Only a catalog replaces the copy, never an answer whose "data" is something else.
void GameManagerNoVR::KeepLocalCopy() {
    const std::string path = GeneralData::localDataPath + LocalCache::kContentsCopy;
    if (!GeneralData::jsonCatalog.is_object()) {
        Utils::DebugLog("the local copy " + path + " is kept as it was: the answer's \"data\" is not a catalog");
        return;
    }
    // Written and flushed on a thread of its own: a write still under way when this scene ends is
    // waited for a little, then given up, and the copy before it stays.
    Platform::Guard([&] {
        m_localCopy.reset();  // one write at a time: the newer catalog replaces it anyway
        m_localCopy = std::make_unique<Platform::AtomicFileWriter>(
            path, RemoteApi::CatalogText(GeneralData::jsonCatalog, GeneralData::catalogRecords));
    });
}

// Never issued here: the phone reads no older catalog.
void GameManagerNoVR::OnOlderCatalog(RemoteCallErrorType r, const Json& answer) {
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    if (r == RemoteCallErrorType::LastAttemptError) {
        SetState(EntityState::GAMEMANAGER_CountdownToExit);
        return;
    }
    Notice("msg_no_internet_connection");
    KeepCatalog(answer, {});
    SetState(EntityState::GAMEMANAGER_CatalogNavigation);
}

// ---- messages and per frame ----

void GameManagerNoVR::DeliverMessage(EntityMessage msg, const MessageData&, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Quit:
                GetEngine().Quit();
                break;
            case EntityMessage::GAMEMANAGER_CheckInternetConnection:
                CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
                break;
            default:
                break;
        }
    });
}

void GameManagerNoVR::Update() {
    Platform::Guard([&] {
        DownloadManager::Update();
        // A film dropped on the window plays over the catalog, which comes back at its end.
        if (State() == EntityState::GAMEMANAGER_CatalogNavigation)
            if (auto film = DirectFilm::FirstFilm(GetEngine().GetInput().DroppedFiles())) OpenDirectFilm(*film);
        PlayDirectFilmWhenReady();
        if (State() == EntityState::GAMEMANAGER_CountdownToExit && AdvanceCountdown()) GetEngine().Quit();
    });
}

}  // namespace Quenby
