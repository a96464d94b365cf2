#pragma once
// The media manager: plays one content item at a time on the scene's video player, on the screen
// that fits its view type, feeds the transport controls and decides when they show, and tells
// the catalogs when a film starts and ends. Offline, a local copy that fails or ends early is
// deleted so that it is fetched again; online, a stream that ends early has lost the server: the
// error notice shows, the position is kept and the resume offer waits for the server to answer
// again (every play withdraws an earlier offer). A playback stopped well before its end is
// remembered per content and resumed by the next play of that content. The content being played is class-wide,
// read by the catalogs.

#include <cstdint>

#include "framework/BaseEntity.h"
#include "platform/core/Handle.h"

namespace Quenby::Platform {
class Camera;
class SceneObject;
class VideoPlayer;
}  // namespace Quenby::Platform

namespace Quenby {

class ContentSelector;

class MediaManager : public BaseEntity {
public:
    // Scene settings.
    Platform::Handle<Platform::VideoPlayer> m_mediaCtrl;
    Platform::Handle<Platform::SceneObject> m_leftScreen;
    Platform::Handle<Platform::SceneObject> m_rightScreen;
    Platform::Handle<Platform::SceneObject> m_monoScreen;
    // Its first child's first child carries the film's aspect ratio in its local scale.
    Platform::Handle<Platform::SceneObject> m_flatScreen;
    // The phone's camera, whose landscape view a flat film fills (in its shape, with dark bars where
    // the shapes differ); none in the headset room, where the flat screen keeps its place.
    Platform::Handle<Platform::Camera> m_flatFillCamera;
    Platform::Handle<Platform::SceneObject> m_background;
    // The eye cameras the stereo screens follow.
    Platform::Handle<Platform::SceneObject> m_leftCam;
    Platform::Handle<Platform::SceneObject> m_rightCam;
    float m_visibilityMaxTime = 3;

    // The content being played: set by the play request, kept after the end.
    static inline Platform::Handle<ContentSelector> m_currentContent;

    // The catalog manager type of the flavour running: where plays come from and where the start
    // and end of a film are told.
    static const char* CatalogType();

    // Puts the class-wide state back to its initial value (test fixtures).
    static void Reset();

    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeUI(bool bImmediate) override;

    void ActivateTransportControl(bool bActivate, bool bReset);
    void SwitchTransportControl();
    void PrepareForPlaying();
    void UnloadAndStop(EntityMessage waitTrail);
    void ShowScreen(bool show);

    void Callback_OnReady();
    void Callback_OnVideoFirstFrameReady();
    void Callback_OnEnd();
    void Callback_OnError(int errorCode, int extraErrorCode);

    // Run-time state, readable by tests.
    std::int32_t SeekPosition() const { return m_seekPosition; }
    std::int32_t ResumeSeekPosition() const { return m_resumeSeekPosition; }
    float NormalizedTime() const { return m_normalizedTime; }
    float VisibilityTime() const { return m_visibilityTime; }
    bool TransportControlsVisible() const { return m_transportControlsVisible; }

protected:
    void Start() override;
    void Update() override;

private:
    void Play(ContentSelector& content);
    // Whether the film playing comes from its address, not a local copy: online, or a film opened
    // directly (its own address whatever the catalog's state).
    bool Streamed() const;
    // The cache file of the current content's video.
    std::string LocalCopy() const;
    void DeleteLocalCopy() const;
    void ReportLostServer();
    void RememberOrForgetPosition(bool lostServer);
    Platform::VideoPlayer& Player() const;

    std::int32_t m_seekPosition = 0;
    float m_duration = 0;
    std::int32_t m_resumeSeekPosition = 0;
    float m_normalizedTime = 0;
    float m_visibilityTime = 0;
    bool m_bMediaError = false;
    bool m_stoppedByUser = false;
    bool m_transportControlsVisible = false;
};

}  // namespace Quenby
