#include "presentation/UImanager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

std::unique_ptr<UImanager::PanelTable> UImanager::m_objects;

namespace {
// Portrait screens wider than 9:14 (tablets) get the wide catalog layout.
constexpr float kReferenceAspect = 0.64285713f;
constexpr float kWideMatchWidthOrHeight = 0.4f;
constexpr Platform::Vec2 kWideContentOffsetMax{-900, 0};

// The shortest text that reads back as the same float ("0.75", "0.64285713").
std::string FloatText(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::to_string(value);
}

void SetAlpha(UIobjectState& state, float alpha) {
    if (Platform::CanvasGroup* group = state.m_group.Get()) group->alpha = alpha;
}

// Starts a fade in (1), out (-1) or none (0). A panel fading out takes no more touches: what a
// person taps once it is closed is what lies behind it.
void SetFading(UIobjectState& state, int fading) {
    state.m_fadingState = fading;
    if (Platform::CanvasGroup* group = state.m_group.Get()) group->blocksRaycasts = fading != -1;
}
}  // namespace

void UImanager::Start() {
    BaseEntity::Start();
    m_objects = std::make_unique<PanelTable>();
    const std::pair<UIobjectID, const Platform::Handle<Platform::SceneObject>*> panels[] = {
        {UIobjectID::WaitTrail, &m_waitTrail},
        {UIobjectID::WaitTrail2, &m_waitTrail2},
        {UIobjectID::CanvasCardboardStuff, &m_cnvCardboardStuff},
        {UIobjectID::PanelCardboardWait, &m_pnlCardboardWait},
        {UIobjectID::PanelCardboardRecenter, &m_pnlCardboardRecenter},
        {UIobjectID::PanelDownloadContents, &m_pnlDownloadContents},
        {UIobjectID::ProgressBarDownloadContents, &m_prgDownloadContents},
        {UIobjectID::PanelQuit, &m_pnlQuit},
        {UIobjectID::PanelControllerInactive, &m_pnlControllerInactive},
        {UIobjectID::PanelNoNetwork, &m_pnlNoNetwork},
        {UIobjectID::PanelWelcome, &m_pnlWelcome},
        {UIobjectID::PanelRatings, &m_pnlRatings},
        {UIobjectID::PanelMyVote, &m_pnlMyVote},
    };
    for (const auto& [id, panel] : panels) m_objects->emplace_back(id, UIobjectState(panel->Get(), true));
}

UIobjectState* UImanager::Entry(UIobjectID id) {
    if (!m_objects) return nullptr;
    auto it = std::find_if(m_objects->begin(), m_objects->end(), [&](const auto& entry) { return entry.first == id; });
    return it == m_objects->end() ? nullptr : &it->second;
}

void UImanager::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Show:
                if (UIobjectState* state = Entry(data.As<UIobjectID>())) {
                    if (Platform::SceneObject* panel = state->m_gameObject.Get()) panel->SetActive(true);
                    SetFading(*state, 1);
                }
                break;
            case EntityMessage::GENERIC_ShowImmediate:
                if (UIobjectState* state = Entry(data.As<UIobjectID>())) {
                    if (Platform::SceneObject* panel = state->m_gameObject.Get()) panel->SetActive(true);
                    SetFading(*state, 0);
                    SetAlpha(*state, 1);
                }
                break;
            case EntityMessage::GENERIC_Hide: {
                UIobjectID id = data.As<UIobjectID>();
                if (id == UIobjectID::ALL && m_objects) {
                    for (auto& entry : *m_objects) SetFading(entry.second, -1);
                } else if (UIobjectState* state = Entry(id)) {
                    SetFading(*state, -1);
                }
                break;
            }
            case EntityMessage::GENERIC_HideImmediate:
                if (UIobjectState* state = Entry(data.As<UIobjectID>())) {
                    if (Platform::SceneObject* panel = state->m_gameObject.Get()) panel->SetActive(false);
                    state->m_fadingState = 0;
                    SetAlpha(*state, 0);
                }
                break;
            case EntityMessage::GENERIC_Localize:
                if (m_objects) Localize(*m_objects);
                break;
            case EntityMessage::UIMANAGER_SetTextInfo: {
                std::string text = GeneralData::GetLocalizedString(data.As<std::string>());
                if (Platform::Text* line = m_txtMessages.Get()) line->text = text;
                m_messageTime = 0;
                break;
            }
            case EntityMessage::UIMANAGER_AdaptUI:
                AdaptUI();
                break;
            default:
                break;
        }
    });
}

void UImanager::Update() {
    AdvanceMessageLine();
    AdvanceFades();
}

void UImanager::AdvanceMessageLine() {
    Platform::Text* line = m_txtMessages.Get();
    if (!line || line->text->empty()) return;
    if (m_messageTime < m_messagePeriod) {
        m_messageTime += GetEngine().DeltaTime();
    } else {
        line->text = "";
        m_messageTime = m_messagePeriod;
    }
}

void UImanager::AdvanceFades() {
    if (!m_objects) return;
    const float step = GetEngine().DeltaTime() / UIobjectState::fadeDuration;
    for (auto& [id, state] : *m_objects) {
        Platform::SceneObject* panel = state.m_gameObject.Get();
        if (!panel) continue;
        Platform::CanvasGroup* group = state.m_group.Get();
        if (state.m_fadingState == -1) {
            if (!group) {
                panel->SetActive(false);
                continue;
            }
            group->alpha = Platform::Clamp01(group->alpha - step);
            if (group->alpha == 0) {
                state.m_fadingState = 0;
                if (state.m_bDeactivateWhenFaded) panel->SetActive(false);
            }
        } else if (state.m_fadingState == 1) {
            if (!group) {
                state.m_fadingState = 0;
                continue;
            }
            group->alpha = Platform::Clamp01(group->alpha + step);
            if (group->alpha == 1) state.m_fadingState = 0;
        }
    }
}

void UImanager::Localize(PanelTable& table) {
    for (auto& [id, state] : table) {
        Platform::SceneObject* panel = state.m_gameObject.Get();
        if (!panel) continue;
        for (Platform::Text* label : panel->GetComponentsInChildren<Platform::Text>(true)) {
            std::string text = GeneralData::GetLocalizedString(label->Object().Name());
            if (text != " ") label->text = std::move(text);
        }
    }
}

void UImanager::AdaptUI() {
    Platform::Guard([&] {
        const Platform::DeviceProfile& device = GetEngine().GetDevice();
        Platform::EventSystem* events = Platform::EventSystem::Current();
        if (!events) throw std::runtime_error("AdaptUI: the scene has no event system");
        if (!m_adaptedThreshold || m_adaptedThreshold->events.Get() != events ||
            m_adaptedThreshold->written != events->pixelDragThreshold)
            m_adaptedThreshold =
                AdaptedThreshold{events->GetHandle<Platform::EventSystem>(), events->pixelDragThreshold};
        const int base = m_adaptedThreshold->base;
        events->pixelDragThreshold = std::max(base, static_cast<int>(device.dpi * static_cast<float>(base) / 160.0f));
        m_adaptedThreshold->written = events->pixelDragThreshold;
        float aspect = static_cast<float>(device.screenWidth) / static_cast<float>(device.screenHeight);
        Utils::DebugLog("--------------------------- " + FloatText(aspect) + ", " + FloatText(kReferenceAspect));
        if (aspect <= kReferenceAspect) return;
        Platform::SceneObject* catalog = m_cnvCatalog.Get();
        Platform::CanvasScaler* scaler = catalog ? catalog->GetComponent<Platform::CanvasScaler>() : nullptr;
        if (!scaler) throw std::runtime_error("AdaptUI: the catalog canvas has no CanvasScaler");
        scaler->matchWidthOrHeight = kWideMatchWidthOrHeight;
        Platform::SceneObject* content = m_trPanelContent2D.Get();
        Platform::RectTransform* rect = content ? content->GetComponent<Platform::RectTransform>() : nullptr;
        if (!rect) throw std::runtime_error("AdaptUI: the catalog's content panel has no RectTransform");
        rect->offsetMax = kWideContentOffsetMax;
    });
}

}  // namespace Quenby
