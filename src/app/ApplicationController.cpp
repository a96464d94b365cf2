#include "app/ApplicationController.h"

#include <nlohmann/json.hpp>

#include "app/ExitCountdown.h"
#include "catalog/ContentSelector.h"
#include "catalog/DirectFilm.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "net/CatalogAnswer.h"
#include "net/RemoteCallLog.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

void ApplicationController::Start() {
    BaseEntity::Start();
    Activate(true);
}

void ApplicationController::Callback_2DButtonClick(const std::string& btnName) {
    Utils::DebugLog("CLICK: " + btnName);
    if (btnName == "btnQuit") GetEngine().Quit();
}

// ---- server calls and answers ----

std::optional<RemoteRequest> ApplicationController::Request(RemoteCallId methodId) const {
    switch (methodId) {
        case RemoteCallId::CheckInternetConnection:
            return RemoteApi::CheckInternetConnection(GeneralData::serverUrl);
        case RemoteCallId::RegisterDevice:
            return RemoteApi::RegisterThisDevice(GeneralData::serverUrl);
        default:
            return std::nullopt;
    }
}

void ApplicationController::CallRemoteMethod(RemoteCallId methodId, const Json&) {
    Platform::Guard([&] {
        std::optional<RemoteRequest> request = Request(methodId);
        if (request) StartRemoteCall(methodId, RemoteApi::Call(*request, *this));
    });
}

void ApplicationController::HttpCallback(RemoteCallId methodId, const std::string& txtResult,
                                         const std::string& txtError) {
    Platform::Guard([&] {
        bool httpError = RemoteCallLog::Write(methodId, txtResult, txtError);
        Json answer;
        bool checkJson = methodId != RemoteCallId::CheckInternetConnection;
        // A catalog read by record is parsed here without its records: a large one is never one tree.
        const CatalogAnswer cut = methodId == RemoteCallId::GetAvailableContents && ReadsCatalogByRecord()
                                      ? CatalogAnswer::Cut(txtResult)
                                      : CatalogAnswer{};
        RemoteCallErrorType r = ManageRemoteCallErrors(httpError, cut.cut ? cut.rest : txtResult, answer, checkJson);
        ShowFailureCause(r, txtError);
        switch (methodId) {
            case RemoteCallId::CheckInternetConnection:
                return OnConnectionChecked(r);
            case RemoteCallId::RegisterDevice:
                return OnRegistered(r, answer);
            case RemoteCallId::GetMyRatings:
                return OnRatings(r, answer);
            case RemoteCallId::GetAvailableContents:
                return OnContents(r, answer, cut.records);
            case RemoteCallId::GetCatalog:
                return OnOlderCatalog(r, answer);
            default:
                return;
        }
    });
}

void ApplicationController::ShowFailureCause(RemoteCallErrorType r, const std::string& txtError) {
    Platform::Text* label = m_txtFailureCause.Get();
    if (!label || r == RemoteCallErrorType::FirstAttemptsError) return;
    if (r == RemoteCallErrorType::NoError)
        label->text = "";
    else
        label->text = GeneralData::serverUrl + ": " + (txtError.empty() ? "no usable answer" : txtError);
}

RemoteCallErrorType ApplicationController::TakeDeviceId(RemoteCallErrorType r, const Json& answer) {
    if (r != RemoteCallErrorType::NoError) return r;
    bool taken = false;
    Platform::Guard([&] {
        GeneralData::deviceId = RemoteApi::ReadDeviceId(answer);
        taken = true;
    });
    return taken ? r : FailRemoteCall();
}

void ApplicationController::OnConnectionChecked(RemoteCallErrorType) {}
void ApplicationController::OnRegistered(RemoteCallErrorType, const Json&) {}
void ApplicationController::OnRatings(RemoteCallErrorType, const Json&) {}
void ApplicationController::OnContents(RemoteCallErrorType, const Json&, const std::vector<std::string_view>&) {}
void ApplicationController::OnOlderCatalog(RemoteCallErrorType, const Json&) {}

// ---- states, set-up and messages ----

EntityState ApplicationController::State() const {
    return GetFSMState(EntityState::_GAMEMANAGER_State, FSMstate::Current);
}

void ApplicationController::SetState(EntityState state) { SetFSMState(EntityState::_GAMEMANAGER_State, state); }

void ApplicationController::SetUpGlobalData() {
    GeneralData::SetUpAtActivation(GetEngine());
    EntityDB::RemoveMessage(EntityMessage::ENTITYDB_EraseAllMessages, "", "");
}

void ApplicationController::StoreLastModality(BuildModality modality) {
    Platform::Guard([&] { GetEngine().GetSettings().SetString("LastModality", ToString(modality)); });
}

void ApplicationController::Hide(UIobjectID id) {
    EntityDB::SendMessage(EntityType::UImanager, "", EntityMessage::GENERIC_Hide, id);
}

void ApplicationController::Show(UIobjectID id) {
    EntityDB::SendMessage(EntityType::UImanager, "", EntityMessage::GENERIC_Show, id);
}

void ApplicationController::Notice(const char* id) {
    EntityDB::SendMessage(EntityType::UImanager, "", EntityMessage::UIMANAGER_SetTextInfo, id);
}

void ApplicationController::Fatal() {
    Notice("msg_problems_downloading_fatal");
    EntityDB::SendMessage(TypeName(), "", EntityMessage::GENERIC_Quit, {}, 5);
}

bool ApplicationController::AdvanceCountdown() {
    m_timeToExit += GetEngine().DeltaTime();
    if (auto* label = m_txtNoNetworkCountdown.Get()) label->text = ExitCountdown::Line(m_maxTimeToExit, m_timeToExit);
    return m_timeToExit >= m_maxTimeToExit;
}

void ApplicationController::OpenDirectFilm(const std::string& argument) {
    Platform::Guard([&] {
        const DirectFilm film = DirectFilm::Of(argument, GeneralData::caFile);
        // A name that tells nothing leaves the layout to the frame's shape, once the film is open.
        const ViewLayout layout = film.layout.value_or(ViewLayout{});
        auto& item = GetEngine().ActiveScene().CreateRoot("Direct film").AddComponent<ContentSelector>();
        item.Create(film.title, ContentType::Video, layout.view, film.folder, film.fileName, "", "");
        item.m_stereoSideBySide = layout.sideBySide;
        item.m_layoutFromShape = !film.layout;
        item.m_directFilm = true;
        // A file's four-channel track plays turned by the head when the file marks it ambisonic.
        item.m_soundTrack = Platform::FilmSoundTrack::AmbisonicIfMarked;
        Utils::DebugLog("direct film " + film.folder + film.fileName + ", view " + ToString(layout.view) +
                        (layout.sideBySide ? " side by side" : "") +
                        (film.layout ? " from its " + film.layoutSource : " until the frame's shape is known"));
        m_directFilm = item.GetHandle<ContentSelector>();
    });
}

void ApplicationController::PlayDirectFilmWhenReady() {
    ContentSelector* film = m_directFilm.Get();
    if (!film || !EntityDB::GetEntity(EntityType::MediaManager, "")) return;
    m_directFilm = {};
    EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Play, MessageData(*film));
}

}  // namespace Quenby
