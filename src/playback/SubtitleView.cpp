#include "playback/SubtitleView.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/services/StoredSettings.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"

namespace Quenby {

bool SubtitleView::On() const { return GetEngine().GetSettings().GetString(kSetting) != "off"; }

void SubtitleView::SetOn(bool on) {
    GetEngine().GetSettings().SetString(kSetting, on ? "on" : "off");
    ShowButtons();
}

void SubtitleView::Start() { ShowButtons(); }

void SubtitleView::ShowButtons() {
    const Platform::VideoPlayer* player = m_player.Get();
    const bool has = player && player->HasSubtitles(), on = On();
    auto show = [](Platform::SceneObject* button, bool shown) {
        if (button && button->ActiveSelf() != shown) button->SetActive(shown);
    };
    show(m_btnTurnOff.Get(), has && on);
    show(m_btnTurnOn.Get(), has && !on);
}

void SubtitleView::Update() {
    Platform::VideoPlayer* player = m_player.Get();
    Platform::Text* text = m_text.Get();
    Platform::SceneObject* plate = m_plate.Get();
    ShowButtons();
    if (!player || !text || !plate) return;
    const bool playing =
        player->State() == Platform::VideoState::Playing || player->State() == Platform::VideoState::Paused;
    const std::string cue = playing && On() ? player->SubtitleText() : std::string();
    if (cue != text->text) text->text = cue;
    if (plate->ActiveSelf() == cue.empty()) plate->SetActive(!cue.empty());
}

}  // namespace Quenby
