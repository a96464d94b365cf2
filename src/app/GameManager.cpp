#include "app/GameManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "catalog/DirectFilm.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "input/ClickedButton.h"
#include "net/CatalogCleanup.h"
#include "net/DownloadManager.h"
#include "net/LocalCache.h"
#include "net/RemoteApi.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/services/XRDevice.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

namespace {
constexpr const char* kStartScene = "ModalitySelector";

void ChooseInput(const MessageData& modality = {}) {
    EntityDB::SendMessage(EntityType::InputManager, "", EntityMessage::INPUTMANAGER_SetInputSystem, modality);
}
}  // namespace

// ---- activation and the start decision ----

void GameManager::InitializeUI(bool) {
    Platform::Engine& engine = GetEngine();
    if (engine.IsSceneLoaded(kStartScene)) engine.UnloadScene(kStartScene);
    engine.GetXRDevice().SetEyeTextureResolutionScale(1.2f);
    DownloadManager::AbortAllDownloadsofType(DownloadType::All);
    GeneralData::buildModality = m_buildModality;
    if (m_buildModality != BuildModality::Oculus) StoreLastModality(m_buildModality);
    GeneralData::useZephrin = m_useZephrin;
    GeneralData::varnEditor = m_varnEditor;
    SetUpGlobalData();
    // The flavour's default input is asked for first: the start may ask for another (the mouse
    // where no viewer fits), and that one must stand.
    ChooseInput();
    // A film played directly waits for the flavour's device, as the catalog does (onVRDeviceLoaded).
    if (m_varnEditor || Cardboard())
        StartEverything();
    else
        // The hand-controller flavour starts once its XR device is on, one frame from now.
        LoadVRDevice(Platform::XRDevice::kOculus);
}

void GameManager::StartEverything() {
    Platform::Guard([&] {
        if (!m_useZephrin) {
            GeneralData::isOnline = false;
            SetState(EntityState::GAMEMANAGER_LoadingData);
            CallRemoteMethod(RemoteCallId::GetCatalog, nullptr);
        } else if (Cardboard()) {
            Show(UIobjectID::CanvasCardboardStuff);
            if (GetEngine().GetInput().GyroscopePresent() && !Utils::IAmTablet()) {
                LoadVRDevice(Platform::XRDevice::kCardboard);
            } else if (m_varnEditor) {
                SetState(EntityState::GAMEMANAGER_CheckingInternetConnection);
                ChooseInput();
                CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
            } else {
                // No viewer can be used here: the viewer's panels stay, their close button leads back.
                Hide(UIobjectID::PanelCardboardWait);
                ChooseInput(InputModality::Mouse);
            }
        } else {
            SetState(EntityState::GAMEMANAGER_CheckingInternetConnection);
            CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
        }
    });
}

void GameManager::LoadVRDevice(const std::string& newDevice) {
    StartTask(Utils::LoadVRDevice(newDevice, [handle = GetHandle<GameManager>()](const std::string& name) {
        if (auto* self = handle.Get()) self->onVRDeviceLoaded(name);
    }));
}

void GameManager::onVRDeviceLoaded(const std::string& VRDeviceName) {
    Platform::Guard([&] {
        if (VRDeviceName == Platform::XRDevice::kNone) {
            DownloadManager::AbortAllDownloadsofType(DownloadType::All);
            GetEngine().LoadScene(kStartScene);
        } else if (!GeneralData::directFilm.empty()) {
            Hide(UIobjectID::CanvasCardboardStuff);
            OpenDirectFilm(GeneralData::directFilm);
        } else if (VRDeviceName == Platform::XRDevice::kCardboard) {
            SetState(EntityState::GAMEMANAGER_CheckingInternetConnection);
            ChooseInput();
            CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
        } else if (VRDeviceName == Platform::XRDevice::kOculus) {
            StartEverything();
        }
    });
}

// ---- states ----

void GameManager::InitializeState() {
    switch (State()) {
        case EntityState::GAMEMANAGER_AskingContentsDownload:
            Hide(UIobjectID::ALL);
            Show(UIobjectID::PanelDownloadContents);
            break;
        case EntityState::GAMEMANAGER_CheckingInternetConnection:
        case EntityState::GAMEMANAGER_LoadingData:
            Hide(UIobjectID::ALL);
            Show(UIobjectID::WaitTrail);
            break;
        case EntityState::GAMEMANAGER_DownloadingContents:
            Show(UIobjectID::ProgressBarDownloadContents);
            break;
        case EntityState::GAMEMANAGER_CatalogNavigation:
            Hide(UIobjectID::ALL);
            if (Cardboard()) Show(UIobjectID::PanelCardboardRecenter);
            EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::GENERIC_Create);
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

std::optional<RemoteRequest> GameManager::Request(RemoteCallId methodId) const {
    switch (methodId) {
        case RemoteCallId::GetAvailableContents:
            return GeneralData::isOnline
                       ? RemoteApi::GetAvailableContents(GeneralData::serverUrl, GeneralData::owner_id, false)
                       : RemoteApi::GetAvailableContentsOffline(GeneralData::localDataPath);
        case RemoteCallId::GetCatalog:
            return RemoteApi::GetCatalog(GeneralData::localDataPath);
        default:
            return ApplicationController::Request(methodId);
    }
}

// After a FirstAttemptsError the call is already being tried again: its answer goes on.

void GameManager::OnConnectionChecked(RemoteCallErrorType r) {
    GeneralData::isOnline = r == RemoteCallErrorType::NoError;
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    const bool last = r == RemoteCallErrorType::LastAttemptError;
    if (Cardboard() && last) {
        SetState(EntityState::GAMEMANAGER_CountdownToExit);
        return;
    }
    // The state comes first: a call refused at once runs its whole answer (retries, the next
    // calls, the countdown) inside CallRemoteMethod, and what it decides must stand.
    SetState(EntityState::GAMEMANAGER_LoadingData);
    if (last) {
        GeneralData::isOnline = false;
        CallRemoteMethod(RemoteCallId::GetAvailableContents, nullptr);
    } else {
        CallRemoteMethod(RemoteCallId::RegisterDevice, nullptr);
    }
}

void GameManager::OnRegistered(RemoteCallErrorType r, const Json& answer) {
    r = TakeDeviceId(r, answer);
    GeneralData::isOnline = r == RemoteCallErrorType::NoError;
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    const bool last = r == RemoteCallErrorType::LastAttemptError;
    if (last && Cardboard()) {
        Fatal();
        return;
    }
    if (last) {
        Notice("msg_problems_downloading");
        GeneralData::isOnline = false;
    }
    CallRemoteMethod(RemoteCallId::GetAvailableContents, nullptr);
}

void GameManager::OnContents(RemoteCallErrorType r, const Json& answer, const std::vector<std::string_view>&) {
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    const bool last = r == RemoteCallErrorType::LastAttemptError;
    if (Cardboard()) {
        if (last) {
            Fatal();
            return;
        }
        GeneralData::jsonCatalog = CatalogCleanup::Cleaned(RemoteApi::ReadData(answer));
        SetState(EntityState::GAMEMANAGER_CatalogNavigation);
        return;
    }
    if (last && GeneralData::isOnline) {
        Notice("msg_problems_downloading");
        GeneralData::isOnline = false;
        CallRemoteMethod(RemoteCallId::GetAvailableContents, nullptr);
    } else if (last) {
        m_useZephrin = false;
        GeneralData::useZephrin = false;
        CallRemoteMethod(RemoteCallId::GetCatalog, nullptr);
    } else {
        GeneralData::jsonContentsResult = answer;
        GeneralData::jsonCatalog = CatalogCleanup::Cleaned(RemoteApi::ReadData(answer));
        // A copy kept by the phone holds the catalog itself, without the answer around it.
        if (!GeneralData::isOnline && GeneralData::jsonCatalog.is_null() && answer.is_object() &&
            answer.contains("contents"))
            GeneralData::jsonCatalog = CatalogCleanup::Cleaned(answer);
        if (!GeneralData::isOnline) Notice("msg_no_internet_connection");
        CatalogArrived();
    }
}

void GameManager::OnOlderCatalog(RemoteCallErrorType r, const Json& answer) {
    if (r == RemoteCallErrorType::FirstAttemptsError) return;
    if (r == RemoteCallErrorType::LastAttemptError) {
        SetState(EntityState::GAMEMANAGER_CountdownToExit);
        return;
    }
    Notice("msg_no_internet_connection");
    GeneralData::jsonCatalog = CatalogCleanup::Cleaned(answer);
    SetState(EntityState::GAMEMANAGER_CatalogNavigation);
}

void GameManager::CatalogArrived() {
    if (GeneralData::isOnline && m_buildModality == BuildModality::Oculus) {
        m_downloadList = GetDownloadableVideoList();
        if (!m_downloadList.empty()) {
            SetState(EntityState::GAMEMANAGER_AskingContentsDownload);
            return;
        }
    }
    SetState(EntityState::GAMEMANAGER_CatalogNavigation);
}

// ---- messages ----

void GameManager::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::UI_Click:
                switch (ClickedButton::IdOf(data)) {
                    case ButtonId::Button_ContentsDownload:
                        if (State() == EntityState::GAMEMANAGER_AskingContentsDownload) AcceptPreDownload();
                        break;
                    case ButtonId::Button_ContentsStreaming:
                        GeneralData::saveFilesInLocal = false;
                        DestroyPendingVideoDownload();
                        SetState(EntityState::GAMEMANAGER_CatalogNavigation);
                        break;
                    case ButtonId::Button_Recenter:
                        GetEngine().GetXRDevice().Recenter(GetEngine().GetInput().HeadRotation());
                        break;
                    case ButtonId::Button_CloseNoCardboardPanel:
                        DownloadManager::AbortAllDownloadsofType(DownloadType::All);
                        GetEngine().LoadScene(kStartScene);
                        break;
                    default:
                        break;
                }
                break;
            case EntityMessage::GAMEMANAGER_CheckInternetConnection:
                CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
                break;
            case EntityMessage::GENERIC_Quit:
                LoadVRDevice(Platform::XRDevice::kNone);
                break;
            default:
                break;
        }
    });
}

// ---- per frame ----

void GameManager::Update() {
    Platform::Guard([&] {
        DownloadManager::Update();
        PlayDropped();
        PlayDirectFilmWhenReady();
        if (State() == EntityState::GAMEMANAGER_CountdownToExit && AdvanceCountdown())
            EntityDB::SendMessage(EntityType::GameManager, "", EntityMessage::GENERIC_Quit);
        // Back leaves the viewer for the start scene; a film played directly ends the run.
        if (Cardboard() && GetEngine().GetInput().BackKeyDown()) {
            if (GeneralData::directFilm.empty())
                EntityDB::SendMessage(EntityType::GameManager, "", EntityMessage::GENERIC_Quit);
            else
                GetEngine().Quit();
        }
    });
}

// A film dropped on the window (by someone at the desktop the headset's picture is mirrored on)
// plays in the headset over the room, which comes back at its end. Before the room is there, the
// log says why it is not played.
void GameManager::PlayDropped() {
    const auto film = DirectFilm::FirstFilm(GetEngine().GetInput().DroppedFiles());
    if (!film) return;
    if (State() == EntityState::GAMEMANAGER_CatalogNavigation && GeneralData::directFilm.empty())
        OpenDirectFilm(*film);
    else
        Utils::DebugLog("GameManager: the film dropped on the window, " + *film +
                        ", is not played: the headset plays a dropped film over its room only");
}

// ---- the video pre-download ----

std::vector<VideoRemoteAndLocalUrl> GameManager::GetDownloadableVideoList() const {
    std::vector<VideoRemoteAndLocalUrl> list;
    Platform::Guard([&] {
        const Json& contents = GeneralData::jsonCatalog.at("contents");
        for (const Json& record : contents) {
            if (!record.is_object() || record.value("type", "") != "VIDEO") continue;
            const Json& data = record.contains("data") ? record["data"] : Json();
            std::string address;
            if (data.is_object()) {
                address = data.at("full_url").get<std::string>();
                (void)data.value("filesize", Json());
            } else if (data.is_string()) {
                address = data.get<std::string>();
            } else {
                continue;
            }
            address = Utils::MakeUrlSure(address);
            std::string fileName =
                Utils::GetSafeFilename(LocalCache::WithoutQuery(address.substr(address.rfind('/') + 1)));
            Utils::DebugLog("DIVENTA " + fileName);
            std::string localPath =
                GeneralData::localDataPath +
                LocalCache::ContentPrefix(record.at("name").get<std::string>(), record.at("id").get<std::int32_t>()) +
                fileName;
            std::error_code error;
            if (!std::filesystem::exists(localPath, error)) list.emplace_back(address, localPath);
        }
    });
    return list;
}

void GameManager::AcceptPreDownload() {
    GeneralData::saveFilesInLocal = true;
    // A copy that cannot be written (a full disk) is logged and the earlier one kept; the films are
    // still fetched, each failing on its own, so the run goes on to the catalog.
    Platform::Guard([] {
        RemoteApi::WriteLocalCatalogCopy(GeneralData::localDataPath + LocalCache::kContentsCopy,
                                         GeneralData::jsonContentsResult);
    });
    SetState(EntityState::GAMEMANAGER_DownloadingContents);
    DownloadVideoContents(m_downloadList);
    m_indVideoDownloading = 1;
    ShowDownloadProgress();
}

void GameManager::DownloadVideoContents(const std::vector<VideoRemoteAndLocalUrl>& videoList) {
    Platform::Guard([&] {
        auto self = GetHandle<GameManager>();
        for (const auto& video : videoList) {
            DownloadManager::DownloadAndSaveLocal(
                DownloadType::Video, video.remoteUrl, video.localPath,
                [self, url = video.remoteUrl](const Platform::WebDownloadCompletion& completion,
                                              const std::string& path) {
                    if (!completion.cancelled && !completion.error)
                        Utils::DebugLog("GameManager: the pre-download of " +
                                        std::filesystem::path(path).filename().string() + " from " + url +
                                        " failed: " + completion.error.message);
                    if (auto* me = self.Get()) me->Callback_DownloadedVideo(path);
                },
                [self](float fraction) {
                    if (auto* me = self.Get()) me->Callback_OnProgressDownloadVideo(fraction);
                });
            ++m_nVideoDownloading;
        }
    });
}

void GameManager::ShowDownloadProgress() {
    if (auto* line = m_txtVideoDownloadProgress.Get())
        line->text = std::to_string(m_indVideoDownloading) + "/" + std::to_string(m_nVideoDownloading);
}

void GameManager::Callback_OnProgressDownloadVideo(float progressPerc) {
    if (auto* bar = m_prgVideoDownload.Get()) bar->fillAmount = progressPerc;
}

void GameManager::Callback_DownloadedVideo(const std::string&) {
    if (State() != EntityState::GAMEMANAGER_DownloadingContents || !GeneralData::saveFilesInLocal) return;
    if (m_indVideoDownloading < m_nVideoDownloading) {
        ++m_indVideoDownloading;
        ShowDownloadProgress();
    } else {
        SetState(EntityState::GAMEMANAGER_CatalogNavigation);
    }
}

void GameManager::DestroyPendingVideoDownload() {
    Platform::Guard([&] {
        DownloadManager::AbortAllDownloadsofType(DownloadType::All);
        if (auto* bar = m_prgVideoDownload.Get()) bar->fillAmount = 0;
    });
}

}  // namespace Quenby
