#pragma once
// Shows the subtitle cue of the film playing: the video player's text on a plate while the film
// plays or is paused and subtitles are on; the plate is hidden between cues, when they are off and
// when no film plays. On or off is the stored setting "Subtitles" ("off": off), switched by the
// transport's two subtitle buttons, of which the one for the other state is shown, and neither
// for a film without subtitles.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class SceneObject;
class Text;
class VideoPlayer;
}  // namespace Quenby::Platform

namespace Quenby {

class SubtitleView : public Platform::Component {
public:
    static constexpr const char* kSetting = "Subtitles";

    // Scene settings.
    Platform::Handle<Platform::VideoPlayer> m_player;
    Platform::Handle<Platform::SceneObject> m_plate;
    Platform::Handle<Platform::Text> m_text;
    Platform::Handle<Platform::SceneObject> m_btnTurnOff;  // shown while they are on
    Platform::Handle<Platform::SceneObject> m_btnTurnOn;   // shown while they are off

    bool On() const;
    void SetOn(bool on);

protected:
    void Start() override;
    void Update() override;

private:
    void ShowButtons();
};

}  // namespace Quenby
