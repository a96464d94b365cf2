#include "playback/ResumeOffer.h"

#include <nlohmann/json.hpp>

#include "catalog/ContentSelector.h"
#include "framework/EntityDB.h"
#include "input/ClickedButton.h"
#include "net/RemoteApi.h"
#include "net/RemoteCallLog.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "playback/MediaManager.h"
#include "playback/ResumePositions.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

namespace {

void SetText(const Platform::Handle<Platform::Text>& label, std::string text) {
    if (Platform::Text* t = label.Get()) t->text = std::move(text);
}

// A position as "MM:SS" (or "HH:MM:SS"), also under a minute.
std::string ClockText(std::int32_t ms) {
    std::string text = Utils::FormatTime(static_cast<float>(ms) / 1000, false, false);
    return text.find(':') == std::string::npos ? "00:" + text : text;
}

}  // namespace

void ResumeOffer::Start() {
    BaseEntity::Start();
    // Each try is one request: the back-off, not the retries of a failed call, decides the next.
    m_remoteCallMaxAttempts = 1;
    Activate(true);
}

void ResumeOffer::InitializeUI(bool) {
    if (Platform::SceneObject* panel = m_pnlOffer.Get()) panel->SetActive(false);
}

bool ResumeOffer::Shown() const {
    Platform::SceneObject* panel = m_pnlOffer.Get();
    return panel && panel->ActiveSelf();
}

void ResumeOffer::DeliverMessage(EntityMessage msg, const MessageData& data, float delay) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::MEDIAMANAGER_StreamLost: {
                ContentSelector* content = data.AsEntity<ContentSelector>();
                if (!content) throw std::runtime_error("ResumeOffer: the film whose stream was lost is gone");
                StreamLost(*content);
                break;
            }
            case EntityMessage::GENERIC_Stop:
                Close();
                break;
            case EntityMessage::UI_Click:
                switch (ClickedButton::IdOf(data)) {
                    case ButtonId::Button_GoOn:
                        if (ContentSelector* content = m_content.Get()) {
                            Close();
                            EntityDB::SendMessage(MediaManager::CatalogType(), "", EntityMessage::GENERIC_Play,
                                                  MessageData(*content));
                        }
                        break;
                    case ButtonId::Button_NotNow:
                        Close();
                        break;
                    default:
                        break;
                }
                break;
            default:
                BaseEntity::DeliverMessage(msg, data, delay);
                break;
        }
    });
}

void ResumeOffer::StreamLost(ContentSelector& content) {
    Close();
    m_content = content.GetHandle<ContentSelector>();
    if (!m_backoff) m_backoff = std::make_unique<RetryBackoff>(m_plan);
    m_backoff->Restart();
    ScheduleNextTry();
}

void ResumeOffer::ScheduleNextTry() {
    std::optional<float> wait = m_backoff ? m_backoff->Next() : std::nullopt;
    m_waiting = wait.has_value();
    if (wait) {
        m_untilNextTry = *wait;
        return;
    }
    ContentSelector* content = m_content.Get();
    Utils::DebugLog("ResumeOffer: " + GeneralData::serverUrl + " did not answer after " +
                    std::to_string(m_backoff ? m_backoff->Tried() : 0) + " tries; no offer to go on with \"" +
                    (content ? content->m_name : std::string("the film")) + "\"");
    m_content = {};
}

void ResumeOffer::Update() {
    Platform::Guard([&] {
        if (!m_waiting || m_asking) return;
        if (!m_content.Get()) {
            m_waiting = false;
            return;
        }
        m_untilNextTry -= GetEngine().DeltaTime();
        if (m_untilNextTry <= 0) CallRemoteMethod(RemoteCallId::CheckInternetConnection, nullptr);
    });
}

void ResumeOffer::CallRemoteMethod(RemoteCallId methodId, const nlohmann::ordered_json&) {
    Platform::Guard([&] {
        if (methodId != RemoteCallId::CheckInternetConnection) return;
        m_asking = true;
        StartRemoteCall(methodId, RemoteApi::Call(RemoteApi::CheckInternetConnection(GeneralData::serverUrl), *this));
    });
}

void ResumeOffer::HttpCallback(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) {
    Platform::Guard([&] {
        if (methodId != RemoteCallId::CheckInternetConnection) return;
        m_asking = false;
        if (!m_waiting) return;  // withdrawn while the request ran
        const bool httpError = RemoteCallLog::Write(methodId, txtResult, txtError);
        nlohmann::ordered_json answer;
        if (ManageRemoteCallErrors(httpError, txtResult, answer, false) == RemoteCallErrorType::NoError)
            ShowOffer();
        else
            ScheduleNextTry();
    });
}

void ResumeOffer::ShowOffer() {
    m_waiting = false;
    ContentSelector* content = m_content.Get();
    if (!content) return;
    const std::int32_t kept = ResumePositions(GeneralData::localDataPath).Find(content->m_id);
    SetText(m_txtTitle, content->m_name);
    SetText(m_txtPosition, kept > 0 ? GeneralData::GetLocalizedString("msg_resume_from") + ClockText(kept) + "?"
                                    : GeneralData::GetLocalizedString("msg_resume_start"));
    if (Platform::SceneObject* panel = m_pnlOffer.Get()) panel->SetActive(true);
    Utils::DebugLog("ResumeOffer: " + GeneralData::serverUrl + " answers again; offering to go on with \"" +
                    content->m_name + "\" from " + std::to_string(kept) + " ms");
}

void ResumeOffer::Close() {
    m_waiting = false;
    m_content = {};
    if (Platform::SceneObject* panel = m_pnlOffer.Get()) panel->SetActive(false);
}

}  // namespace Quenby
