#pragma once
// After a stream broke off because the server went away, waits for the server to answer again and
// then offers to go on with the film from where it stopped. The media manager reports the lost
// stream (MEDIAMANAGER_StreamLost with the content item); the offer asks the server's address at
// growing, jittered intervals (RetryBackoff) and gives up after the last try. Once the server
// answers it shows its panel with the film's title and the kept position; "Go on" plays the film
// (the media manager seeks to the kept position), "Not now" closes the panel. Any film started
// meanwhile withdraws the offer (GENERIC_Stop from the media manager).

#include <memory>

#include "framework/BaseEntity.h"
#include "net/RetryBackoff.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class SceneObject;
class Text;
}  // namespace Quenby::Platform

namespace Quenby {

class ContentSelector;

class ResumeOffer : public BaseEntity {
public:
    // Scene settings.
    Platform::Handle<Platform::SceneObject> m_pnlOffer;
    Platform::Handle<Platform::Text> m_txtTitle;
    Platform::Handle<Platform::Text> m_txtPosition;
    RetryPlan m_plan;

    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeUI(bool bImmediate) override;
    void CallRemoteMethod(RemoteCallId methodId, const nlohmann::ordered_json& param) override;
    void HttpCallback(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) override;

    // Run-time state, readable by tests.
    bool Waiting() const { return m_waiting; }
    bool Shown() const;

protected:
    void Start() override;
    void Update() override;

private:
    void StreamLost(ContentSelector& content);
    void ScheduleNextTry();
    void ShowOffer();
    void Close();

    Platform::Handle<ContentSelector> m_content;
    std::unique_ptr<RetryBackoff> m_backoff;
    float m_untilNextTry = 0;
    bool m_waiting = false;
    bool m_asking = false;
};

}  // namespace Quenby
