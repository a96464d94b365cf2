#include "playback/TransportControl.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "framework/EntityDB.h"
#include "input/ClickedButton.h"
#include "input/InputManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playback/SubtitleView.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

namespace {

void SetShown(const Platform::Handle<Platform::SceneObject>& object, bool shown) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const Platform::Handle<Platform::Text>& label, std::string text) {
    if (Platform::Text* t = label.Get()) t->text = std::move(text);
}

// Puts the object's middle at `world`. An interface rectangle moves through its offsets: its
// position alone would be laid out again from them.
void PlaceAt(Platform::SceneObject& object, Platform::Vec3 world) {
    auto* rect = object.GetComponent<Platform::RectTransform>();
    if (rect && rect->ParentRect()) {
        const Platform::Vec3 local = object.Parent()->GetTransform().InverseTransformPoint(world);
        rect->MoveTo({local.x, local.y});
        return;
    }
    object.GetTransform().SetPosition(world);
}

Platform::Vec3 WorldPosition(const Platform::Handle<Platform::SceneObject>& object, const char* what) {
    Platform::SceneObject* o = object.Get();
    if (!o) throw std::runtime_error(std::string("TransportControl: the scene gives no ") + what);
    return o->GetTransform().Position();
}

std::string VectorText(Platform::Vec3 v) {
    std::ostringstream text;
    text.precision(2);
    text << std::fixed << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}

void SendToMediaManager(EntityMessage msg, const MessageData& data = {}) {
    EntityDB::SendMessage("MediaManager", "", msg, data);
}

}  // namespace

void TransportControl::Start() {
    BaseEntity::Start();
    Activate(true);
}

void TransportControl::InitializeUI(bool) { Show(false, true); }

void TransportControl::Show(bool bShow, bool reset) {
    Platform::SceneObject* canvas = m_cnvControls.Get();
    if (!canvas || canvas->ActiveSelf() == bShow) return;
    if (reset) {
        SetShown(m_btnPause, true);
        SetShown(m_btnPlay, false);
    }
    canvas->SetActive(bShow);
}

void TransportControl::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Activate:
            case EntityMessage::GENERIC_Show:
                Show(data.As<bool>(), false);
                break;
            case EntityMessage::GENERIC_Reset:
                SetText(m_txtMediaTitle, "");
                SetText(m_txtMediaTime, "");
                break;
            case EntityMessage::UI_Click:
                if (data.IsNone()) break;
                switch (ClickedButton::IdOf(data)) {
                    case ButtonId::Button_Play:
                        SetShown(m_btnPlay, false);
                        SetShown(m_btnPause, true);
                        SendToMediaManager(EntityMessage::GENERIC_Unpause);
                        SendToMediaManager(EntityMessage::MEDIAMANAGER_ActivateTransportControl, true);
                        break;
                    case ButtonId::Button_Pause:
                        SetShown(m_btnPause, false);
                        SetShown(m_btnPlay, true);
                        SendToMediaManager(EntityMessage::GENERIC_Pause);
                        SendToMediaManager(EntityMessage::MEDIAMANAGER_ActivateTransportControl, true);
                        break;
                    case ButtonId::Button_Home:
                        SendToMediaManager(EntityMessage::GENERIC_Stop);
                        break;
                    case ButtonId::Button_Timeline:
                        ClickTimeline();
                        break;
                    case ButtonId::Button_SubtitlesOn:
                    case ButtonId::Button_SubtitlesOff:
                        if (SubtitleView* subtitles = m_subtitles.Get())
                            subtitles->SetOn(ClickedButton::IdOf(data) == ButtonId::Button_SubtitlesOn);
                        SendToMediaManager(EntityMessage::MEDIAMANAGER_ActivateTransportControl, true);
                        break;
                    default:
                        break;
                }
                break;
            case EntityMessage::TRANSPORTCONTROL_SetCursorPos: {
                float t = data.As<float>();
                Platform::Vec3 a = WorldPosition(m_timelineCursorMin, "timeline start");
                Platform::Vec3 b = WorldPosition(m_timelineCursorMax, "timeline end");
                if (Platform::SceneObject* cursor = m_timelineCursor.Get())
                    PlaceAt(*cursor, a + (b - a) * std::clamp(t, 0.0f, 1.0f));
                if (Platform::Image* fill = m_timelineFill.Get()) fill->fillAmount = std::clamp(t, 0.0f, 1.0f);
                break;
            }
            case EntityMessage::TRANSPORTCONTROL_WriteTitle:
                SetText(m_txtMediaTitle, data.As<std::string>());
                break;
            case EntityMessage::TRANSPORTCONTROL_WriteTime:
                SetText(m_txtMediaTime, data.As<std::string>());
                break;
            default:
                break;
        }
    });
}

Platform::Vec3 TransportControl::ClickPoint() const {
    const Platform::Vec3 start = WorldPosition(m_timelineCursorMin, "timeline start");
    if (GeneralData::buildModality == BuildModality::NoVR) {
        // The phone's controls lie on a screen canvas, where positions are pixels.
        Platform::Input& input = GetEngine().GetInput();
        Platform::Vec2 screen = input.TouchCount() > 0 ? input.GetTouch(0).position : input.PointerPosition();
        return {screen.x, screen.y, start.z};
    }
    // The headset's: where the pointer ray crosses the controls' plane (the 3D cursor stands on
    // whatever the ray hits behind them).
    const Platform::Vec3 normal = m_timelineCursorMin.Get()->GetTransform().Forward();
    const Platform::Vec3 origin = InputManager::m_rayOrigin, direction = InputManager::m_rayDirection;
    const float along = Dot(direction, normal);
    if (std::fabs(along) < 1e-6f) return InputManager::m_cursorPosition;
    return origin + direction * (Dot(start - origin, normal) / along);
}

void TransportControl::ClickTimeline() {
    Platform::Vec3 p = ClickPoint();
    Platform::Vec3 a = WorldPosition(m_timelineCursorMin, "timeline start");
    Platform::Vec3 b = WorldPosition(m_timelineCursorMax, "timeline end");
    m_timelineAxis = (b - a).Normalized();
    m_timelineLength = (b - a).Length();
    Utils::DebugLog("CLICK: " + VectorText(p) + " " + VectorText(a) + " " + VectorText(b) + " " +
                    std::to_string(m_timelineLength));
    if (m_timelineLength <= 0) throw std::runtime_error("TransportControl: the timeline has no length");
    float t = std::clamp(Dot(p - a, m_timelineAxis) / m_timelineLength, 0.0f, 1.0f);
    SendToMediaManager(EntityMessage::GENERIC_GoTo, t);
    SendToMediaManager(EntityMessage::MEDIAMANAGER_ActivateTransportControl, true);
}

}  // namespace Quenby
