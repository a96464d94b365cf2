#pragma once
// The playback controls over a playing film: play and pause buttons, the home button that ends
// playback, the buttons that turn subtitles off and on, a timeline with a cursor that seeks where
// it is clicked, the title and the time text.
// Passive: the media manager says when to show and what to display; clicks become requests to
// the media manager.

#include "framework/BaseEntity.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace Quenby::Platform {
class SceneObject;
class Text;
}  // namespace Quenby::Platform

namespace Quenby::Platform {
class Image;
}

namespace Quenby {

class SubtitleView;

class TransportControl : public BaseEntity {
public:
    // Scene settings.
    Platform::Handle<Platform::SceneObject> m_cnvControls;
    Platform::Handle<Platform::SceneObject> m_btnPlay;
    Platform::Handle<Platform::SceneObject> m_btnPause;
    Platform::Handle<Platform::SceneObject> m_timelineCursor;
    Platform::Handle<Platform::SceneObject> m_timelineCursorMin;
    Platform::Handle<Platform::SceneObject> m_timelineCursorMax;
    Platform::Handle<Platform::Image> m_timelineFill;  // optional: a bar filled to the cursor
    Platform::Handle<Platform::Text> m_txtMediaTitle;
    Platform::Handle<Platform::Text> m_txtMediaTime;
    Platform::Handle<SubtitleView> m_subtitles;

    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeUI(bool bImmediate) override;

    void Show(bool bShow, bool reset);

    Platform::Vec3 TimelineAxis() const { return m_timelineAxis; }
    float TimelineLength() const { return m_timelineLength; }

protected:
    void Start() override;

private:
    void ClickTimeline();
    // The point the user clicked in the timeline's space: the tap's pixels on the phone, the pointer
    // ray's crossing of the controls' plane in the headset.
    Platform::Vec3 ClickPoint() const;

    Platform::Vec3 m_timelineAxis;
    float m_timelineLength = 0;
};

}  // namespace Quenby
