/*
 * Drives the start scene through the states that Update reads: wait for the push token, show the
 * welcome, fade it, let the user choose. The wait ends in StartShow from whichever comes first, a
 * token, the timeout or a failed dependency check, and StartShow swaps the information canvas for
 * the main one. From there EndWelcome either starts the fade or loads the stored flavour by
 * itself. Both flavour buttons set GeneralData::isVR before they load their scene. The push
 * callbacks carry a handle to this component, so one that arrives after it is gone does nothing.
 */
#include "app/ModalityManager.h"

#include "catalog/DirectFilm.h"
#include "input/MyButton2D.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

namespace {
constexpr const char* kPhoneScene = "MediaPlayer_NoVR";
constexpr const char* kViewerScene = "MediaPlayer_VR";

void Show(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

void ModalityManager::Start() {
    Platform::Engine& engine = GetEngine();
    engine.GetScreen().orientation = Platform::ScreenOrientation::Portrait;
    engine.GetScreen().sleepTimeout = Platform::ScreenSettings::kNeverSleep;
    if (!engine.GetInput().GyroscopePresent() || Utils::DeviceDiagonalSizeInInches() > 6.5f) {
        if (auto* button = m_btnCardboard.Get()) button->SetInteractable(false);
        if (auto* back = m_btnCardboardBack.Get()) back->Activate(false);
    }
    // Either flavour may still be loaded when the start scene runs again, so both are unloaded
    // before the choice is offered.
    for (const char* scene : {kPhoneScene, kViewerScene})
        if (engine.IsSceneLoaded(scene)) engine.UnloadScene(scene);

    if (Platform::SceneObject* welcome = m_pnlWelcome.Get())
        if (auto* group = welcome->GetComponent<Platform::CanvasGroup>())
            m_cgrWelcome = group->GetHandle<Platform::CanvasGroup>();
    m_welcomeTime = 0;
    Show(m_cnvInfo, true);
    Show(m_cnvMain, false);
    // The welcome comes after the wait; shown now, it would cover the information screen.
    Show(m_pnlWelcome, false);
    m_state = ModalityManagerStates::WaitingForFirebaseToken;
    m_firebaseTokenTime = 0;

    auto self = GetHandle<ModalityManager>();
    Platform::MainThreadQueue& mainThread = engine.GetMainThread();
    engine.GetPushService().CheckDependencies([self, &mainThread](Platform::PushDependencyStatus status) {
        mainThread.Post([self, status] {
            if (auto* manager = self.Get()) manager->DependenciesChecked(status);
        });
    });
}

void ModalityManager::DependenciesChecked(Platform::PushDependencyStatus status) {
    if (status != Platform::PushDependencyStatus::Available) {
        Utils::DebugLog("Could not resolve all Firebase dependencies: " + std::string(Platform::ToString(status)));
        // There is no token to wait for here, so the show starts at once; m_subscribed stays false
        // and OnDestroy has nothing to undo.
        StartShow();
        return;
    }
    auto self = GetHandle<ModalityManager>();
    Platform::MainThreadQueue& mainThread = GetEngine().GetMainThread();
    GetEngine().GetPushService().Subscribe(
        [self, &mainThread](const std::string& token) {
            // The token is copied into the posted lambda, because the reference may no longer be
            // valid when the main thread gets to run it.
            mainThread.Post([self, token] {
                if (auto* manager = self.Get()) manager->OnTokenReceived(token);
            });
        },
        [self, &mainThread](const Platform::PushMessage& message) {
            mainThread.Post([self, message] {
                if (auto* manager = self.Get()) manager->OnMessageReceived(message);
            });
        });
    m_subscribed = true;
}

void ModalityManager::OnDestroy() {
    if (m_subscribed) GetEngine().GetPushService().Unsubscribe();
}

void ModalityManager::StartShow() {
    Show(m_cnvInfo, false);
    Show(m_cnvMain, true);
    // The welcome clock is set anew here. After a tap during the wait it begins at 3 + 0.1 = 3.1
    // seconds with the default limit, already past it, so the first Update in Welcome ends the
    // panel.
    m_welcomeTime = m_tappedWhileWaiting ? m_welcomeMaxTime + 0.1f : 0;
    Show(m_pnlWelcome, !m_welcomeGiven);
    m_state = m_welcomeGiven ? ModalityManagerStates::Show : ModalityManagerStates::Welcome;
}

void ModalityManager::OnTokenReceived(const std::string& token) {
    // The token identifies this device to the push service: it stays out of the log.
    Utils::DebugLog("Received Registration Token");
    m_firebaseToken = token;
    // A token may also come after the timeout, when the show is already running; it is then just
    // stored, and the welcome does not start a second time.
    if (m_state == ModalityManagerStates::WaitingForFirebaseToken) StartShow();
}

void ModalityManager::OnMessageReceived(const Platform::PushMessage& message) {
    Platform::Guard([&] {
        Utils::DebugLog("Received a new message from: " + message.from + ", RAWDATA: " + message.rawData +
                        ", LINK: " + message.link);
        for (const auto& [name, value] : message.data) Utils::DebugLog(name + ": " + value);
    });
}

void ModalityManager::Callback_ButtonSmartphone() {
    GeneralData::isVR = false;
    Utils::DebugLog("Smartphone");
    GetEngine().LoadScene(kPhoneScene);
}

void ModalityManager::Callback_ButtonCardboard() {
    GeneralData::isVR = true;
    Utils::DebugLog("Cardboard");
    GetEngine().LoadScene(kViewerScene);
}

void ModalityManager::Callback_ButtonWelcome() {
    m_welcomeTime = m_welcomeMaxTime + 0.1f;
    // StartShow overwrites m_welcomeTime, so a tap during the wait has to be remembered
    // separately.
    if (m_state == ModalityManagerStates::WaitingForFirebaseToken) m_tappedWhileWaiting = true;
}

void ModalityManager::Callback_Quit() {
    Utils::DebugLog("Esci");
    GetEngine().Quit();
}

void ModalityManager::Update() {
    Platform::Guard([&] {
        // A film dropped on the window plays as one given on the command line.
        if (auto film = DirectFilm::FirstFilm(GetEngine().GetInput().DroppedFiles())) {
            // Handled ahead of the states, so a dropped film cuts short the wait and the welcome
            // alike.
            GeneralData::directFilm = *film;
            Callback_ButtonSmartphone();
            return;
        }
        const float dt = GetEngine().DeltaTime();
        switch (m_state) {
            case ModalityManagerStates::WaitingForFirebaseToken:
                m_firebaseTokenTime += dt;
                if (m_firebaseTokenTime > m_firebaseTokenMaxWaiting) {
                    Utils::DebugLog("Timeout ricezione token firebase -> non sarà possibile ricevere notifiche push");
                    StartShow();
                }
                break;
            case ModalityManagerStates::Welcome:
                if (m_welcomeTime > m_welcomeMaxTime)
                    EndWelcome();
                else
                    m_welcomeTime += dt;
                break;
            case ModalityManagerStates::WelcomeFading:
                AdvanceFade();
                break;
            case ModalityManagerStates::Show:
                break;
        }
    });
}

void ModalityManager::EndWelcome() {
    m_welcomeTime = m_welcomeMaxTime;
    m_welcomeFadeTime = 0;
    Platform::StoredSettings& settings = GetEngine().GetSettings();
    // Without a stored choice the panel fades and leaves the buttons to the user; with one, the
    // fade is skipped and the scene is loaded directly.
    if (!settings.HasKey("LastModality")) {
        m_state = ModalityManagerStates::WelcomeFading;
        return;
    }
    // On the automatic path the state stays Welcome, so Update can come here again: m_welcomeTime
    // restarts at the limit and is past it two frames later. The flag keeps the scene from being
    // loaded twice.
    if (m_welcomeGiven) return;
    m_welcomeGiven = true;
    if (settings.GetString("LastModality") == ToString(BuildModality::NoVR))
        Callback_ButtonSmartphone();
    else
        Callback_ButtonCardboard();
}

void ModalityManager::AdvanceFade() {
    Platform::CanvasGroup* group = m_cgrWelcome.Get();
    // The time is tested before it is used, so alpha stays between 1 and 0: with a fade of 0.5
    // seconds, 0.125 gives 0.75 and 0.5 gives 0.
    if (m_welcomeFadeTime > m_welcomeFadeMaxTime) {
        m_welcomeFadeTime = m_welcomeFadeMaxTime;
        if (group) group->alpha = 0;
        Show(m_pnlWelcome, false);
        m_welcomeGiven = true;
        return;
    }
    if (group) group->alpha = 1 - m_welcomeFadeTime / m_welcomeFadeMaxTime;
    m_welcomeFadeTime += GetEngine().DeltaTime();
}

}  // namespace Quenby
