#pragma once
// What the two application controllers (GameManager of the headset scene, GameManagerNoVR of the
// phone scene) share: they activate as they start, keep one state machine (_GAMEMANAGER_State),
// issue their server calls from one table of requests, hand each answer to the handler of its
// call, end fatally the same way, count down to their exit on the no-network panel, and quit on
// the flat quit button.
//
// A controller says which requests it makes (Request) and overrides the handlers of the calls it
// makes; a call it does not make reaches no handler.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/BaseEntity.h"
#include "net/RemoteApi.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class Text;
}

namespace Quenby {

class ContentSelector;

class ApplicationController : public BaseEntity {
public:
    float m_connectionCheckLag = 30;  // no step reads it
    Platform::Handle<Platform::Text> m_txtNoNetworkCountdown;
    // Under the notices: the server's address and why its last call failed for good; empty
    // once a call succeeds.
    Platform::Handle<Platform::Text> m_txtFailureCause;
    float m_maxTimeToExit = 5;  // length of the exit countdown
    float m_timeToExit = 0;     // time spent in the countdown; never reset

    // Logs "CLICK: " + the name; "btnQuit" ends the application.
    void Callback_2DButtonClick(const std::string& btnName);

    // Builds the request of `methodId` (see Request), starts it and counts the attempt; a call this
    // controller does not make does nothing. Failures are logged.
    void CallRemoteMethod(RemoteCallId methodId, const nlohmann::ordered_json& param) final;
    // Logs the answer, classifies it (the connectivity probe without the JSON check) and passes it
    // to the handler of its call.
    void HttpCallback(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) final;

protected:
    using Json = nlohmann::ordered_json;

    // Registers, then activates at once.
    void Start() override;

    // The request of `methodId`, or none when this controller does not make that call. Both make
    // the connectivity probe (GET of the server's base address) and the device registration.
    virtual std::optional<RemoteRequest> Request(RemoteCallId methodId) const;
    // Whether the contents answer reaches OnContents cut into its records.
    virtual bool ReadsCatalogByRecord() const { return false; }

    // The handlers of the answers, one per call: `r` is the classified outcome (a retry is already
    // under way after FirstAttemptsError), `answer` the answer when it parsed as a JSON object.
    virtual void OnConnectionChecked(RemoteCallErrorType r);
    virtual void OnRegistered(RemoteCallErrorType r, const Json& answer);
    virtual void OnRatings(RemoteCallErrorType r, const Json& answer);
    // With ReadsCatalogByRecord, `answer` is the contents answer without its records, which are
    // `records`, each one's text not yet read (see CatalogAnswer); otherwise `records` is empty.
    virtual void OnContents(RemoteCallErrorType r, const Json& answer, const std::vector<std::string_view>& records);
    virtual void OnOlderCatalog(RemoteCallErrorType r, const Json& answer);

    // The registration's device id into GeneralData::deviceId when `r` is NoError; an answer
    // without it counts as a failed call (logged, retried while attempts are left). Answers the
    // outcome the registration step goes on with.
    RemoteCallErrorType TakeDeviceId(RemoteCallErrorType r, const Json& answer);
    // m_txtFailureCause after a call: the address and the transport's error when it failed for good.
    void ShowFailureCause(RemoteCallErrorType r, const std::string& txtError);

    EntityState State() const;
    void SetState(EntityState state);

    // The set-up of the global data at activation (language, local data folder, localised texts),
    // then the delayed-message queue emptied.
    void SetUpGlobalData();
    // Stores the flavour under "LastModality"; a failure is logged.
    void StoreLastModality(BuildModality modality);

    // Messages to the UI manager; Hide(ALL) hides every panel.
    static void Hide(UIobjectID id);
    static void Show(UIobjectID id);
    static void Notice(const char* id);

    // "msg_problems_downloading_fatal", then GENERIC_Quit to this controller's type 5 s later.
    void Fatal();
    // One frame of the exit countdown: the time and the no-network label. True once time is up.
    bool AdvanceCountdown();

    // Opens `film` (GeneralData::directFilm, or a film dropped on the window) without the server:
    // its item now, the play request at the first PlayDirectFilmWhenReady (a frame step) that finds
    // the media manager.
    void OpenDirectFilm(const std::string& film);
    void PlayDirectFilmWhenReady();

private:
    Platform::Handle<ContentSelector> m_directFilm;
};

}  // namespace Quenby
