#pragma once
// The start scene "ModalitySelector": an information screen while the push service hands out
// this device's registration token (at most m_firebaseTokenMaxWaiting seconds), a welcome panel,
// then the choice between the phone flavour ("MediaPlayer_NoVR") and the viewer flavour
// ("MediaPlayer_VR"). Once the welcome has been given, a stored "LastModality" picks the flavour
// by itself. The viewer choice is off on devices without gyroscope or above 6.5 inches. Push
// messages are only logged.
//
// A plain component, not an entity. The push service answers on its own threads: its results
// reach the main thread through the engine's MainThreadQueue before they touch anything.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/services/PushService.h"

namespace Quenby {

namespace Platform {
class Button;
class CanvasGroup;
}  // namespace Platform

class MyButton2D;

enum class ModalityManagerStates { WaitingForFirebaseToken = 0, Welcome = 1, WelcomeFading = 2, Show = 3 };

class ModalityManager : public Platform::Component {
public:
    Platform::Handle<Platform::SceneObject> m_pnlWelcome;
    Platform::Handle<Platform::Button> m_btnCardboard;
    Platform::Handle<MyButton2D> m_btnCardboardBack;
    Platform::Handle<Platform::SceneObject> m_cnvMain;
    Platform::Handle<Platform::SceneObject> m_cnvInfo;
    float m_firebaseTokenMaxWaiting = 5;
    ModalityManagerStates m_state = ModalityManagerStates::WaitingForFirebaseToken;
    std::string m_firebaseToken;
    float m_firebaseTokenTime = 0;
    Platform::Handle<Platform::CanvasGroup> m_cgrWelcome;
    float m_welcomeMaxTime = 3;
    float m_welcomeTime = 0;
    float m_welcomeFadeTime = 0;
    float m_welcomeFadeMaxTime = 0.5f;

    // The welcome has been given in this process: later visits skip it and the automatic choice.
    static inline bool m_welcomeGiven = false;
    static void Reset() { m_welcomeGiven = false; }

    void Callback_ButtonSmartphone();
    void Callback_ButtonCardboard();
    void Callback_ButtonWelcome();
    void Callback_Quit();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const Platform::PushMessage& message);
    void StartShow();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void DependenciesChecked(Platform::PushDependencyStatus status);
    void EndWelcome();
    void AdvanceFade();

    bool m_subscribed = false;
    bool m_tappedWhileWaiting = false;  // a tap on the information screen ends the welcome at once
};

}  // namespace Quenby
