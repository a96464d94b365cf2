/*
 * Plays one catalog content at a time and shows it on a flat screen or on spheres around the
 * viewer. Messages and player callbacks move a state from Stopped through Loading to Playing: Play
 * loads the film, the ready callback starts it, and the first frame settles its layout and reveals
 * the screen. A stop, an error and the film's own end all go through Callback_OnEnd, which settles
 * the resume position and returns to Stopped. The static m_currentContent stays set after the end,
 * so it alone does not tell that a film is playing.
 */
#include "playback/MediaManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "catalog/ContentSelector.h"
#include "framework/EntityDB.h"
#include "input/ClickedButton.h"
#include "input/InputManager.h"
#include "net/LocalCache.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/video/VideoPlayer.h"
#include "playback/ResumePositions.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

namespace {

// Compared with the camera's pitch in the GazeTime modality: looking further down than this brings
// up the transport controls.
constexpr float kLookDownAngle = 18;

void SetShown(Platform::SceneObject* screen, bool shown) {
    if (screen) screen->SetActive(shown);
}

// What a screen shows of the frame: all of it, or one eye's part of a stereo frame.
enum class FramePart { Whole, LeftEye, RightEye };

// Sets what `screen` shows: its mesh, the eye that sees it, the part of the frame (the top half
// for the left eye and the bottom half for the right, rows counting from the bottom, or the left
// and right halves side by side), the picture's zoom on the mesh and whether beyond the picture is
// black.
void Fit(Platform::SceneObject* screen, Platform::MeshKind mesh, FramePart part, bool sideBySide, float zoom,
         bool blackOutside) {
    // A screen that is missing, or lacks a renderer or material, is skipped, so a scene need not
    // provide each one.
    if (!screen) return;
    auto* renderer = screen->GetComponent<Platform::MeshRenderer>();
    if (!renderer || !renderer->material) return;
    renderer->mesh = mesh;
    renderer->eye = part == FramePart::Whole     ? Platform::StereoEye::Both
                    : part == FramePart::LeftEye ? Platform::StereoEye::Left
                                                 : Platform::StereoEye::Right;
    Platform::Material& material = *renderer->material;
    material.pictureZoom = zoom;
    material.blackOutsidePicture = blackOutside;
    const bool left = part == FramePart::LeftEye;
    if (part == FramePart::Whole) {
        material.mainTextureScale = {1, 1};
        material.mainTextureOffset = {0, 0};
    } else if (sideBySide) {
        material.mainTextureScale = {0.5f, 1};
        material.mainTextureOffset = {left ? 0.0f : 0.5f, 0};
    } else {
        // Scale 0.5 with offset 0.5 covers rows 0.5 to 1, the top half; offset 0 covers 0 to 0.5,
        // the bottom half.
        material.mainTextureScale = {1, 0.5f};
        material.mainTextureOffset = {0, left ? 0.5f : 0.0f};
    }
}

// The sphere mesh of a view type seen around the viewer.
Platform::MeshKind SphereOf(ViewType view) {
    switch (view) {
        case ViewType::Mono180:
        case ViewType::Stereo180:
            return Platform::MeshKind::HalfSphereInside;
        case ViewType::Fisheye180:
            return Platform::MeshKind::FisheyeInside;
        case ViewType::Cubemap360:
            return Platform::MeshKind::CubemapInside;
        // Flat view types would land here too; ShowScreen calls this only for views around the
        // viewer.
        default:
            return Platform::MeshKind::SphereInside;
    }
}

// Cubemap360 is not among these, so ShowScreen gives it the single mono screen seen by both eyes.
bool IsStereoSphere(ViewType view) {
    return view == ViewType::Stereo360 || view == ViewType::Stereo180 || view == ViewType::Fisheye180;
}

// The shape of one eye's picture of a 3D film in a `width` x `height` frame. A frame of an
// ordinary film's shape holds both eyes squeezed to half (the common half side-by-side and half
// top-and-bottom films): each eye is meant at the frame's shape. A frame twice as wide (or tall)
// holds them at full size: each eye is its half.
float EyeHeightOverWidth(int width, int height, bool sideBySide) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The 2.5 limit lets wide cinema shapes count as squeezed. 1920x804 is below 2.5 x 804 = 2010,
    // so each eye gets 804/1920 = 0.42. 3840x1080 is above 2700, so each eye is 1920 wide and gets
    // 1080/1920 = 0.5625.
    if (sideBySide) return w >= 2.5f * h ? h / (w / 2) : h / w;
    // Top-and-bottom: 1920x2160 is taller than wide, so each eye is 1080 high and gets 0.5625; a
    // squeezed 1920x1080 frame gives the same 0.5625.
    return h >= w ? (h / 2) / w : h / w;
}

// The quad of the flat screen that shows the film (FlatScreen > Frame > Picture > Quad), and the
// right eye's beside it.
Platform::SceneObject* FlatQuad(Platform::SceneObject* flat, std::size_t eye) {
    // Only the first level and the wanted quad are checked; Frame must have a child. Null comes
    // back when there is no quad for that eye, which Fit and SetShown accept.
    if (!flat || flat->ChildCount() == 0) return nullptr;
    Platform::SceneObject& picture = flat->Child(0).Child(0);
    return picture.ChildCount() > eye ? &picture.Child(eye) : nullptr;
}

// Built anew at each use from the current data path, so no copy of the stored positions is kept in
// this class.
ResumePositions Resume() { return ResumePositions(GeneralData::localDataPath); }

// Stands the flat screen (centred ahead of `camera`) as near as its picture's width or height
// allows within the camera's view of the landscape screen of `device`.
void FillView(Platform::SceneObject& flat, float heightOverWidth, const Platform::Camera& camera,
              const Platform::DeviceProfile& device) {
    // Taking the larger side as the width gives the landscape shape whichever way round the device
    // reports its screen.
    const float longSide = static_cast<float>(std::max(device.screenWidth, device.screenHeight));
    const float shortSide = static_cast<float>(std::min(device.screenWidth, device.screenHeight));
    const float tanHalfHeight = std::tan(camera.fieldOfView * 0.5f * Platform::kDeg2Rad);
    // Both values are divided by below, so a device without a screen size or a camera without an
    // angle leaves the screen where it stands.
    if (shortSide <= 0 || tanHalfHeight <= 0) return;
    const float halfWidth = flat.Child(0).GetTransform().LocalScale().x / 2;
    // One distance makes the width just fit, the other the height, and the larger one fits both.
    // With half width 1, a 60 degree view (tangent 0.577) and a 1920x1080 screen, a 4:3 picture
    // needs 1 / (0.577 x 1.778) = 0.97 for its width and 0.75 / 0.577 = 1.30 for its height, so it
    // stands at 1.30.
    const float distance =
        std::max(halfWidth / (tanHalfHeight * longSide / shortSide), halfWidth * heightOverWidth / tanHalfHeight);
    Platform::Vec3 position = flat.GetTransform().LocalPosition();
    position.z = distance;
    flat.GetTransform().SetLocalPosition(position);
}

}  // namespace

void MediaManager::Reset() { m_currentContent = {}; }

void MediaManager::Start() {
    BaseEntity::Start();
    Activate(true);
}

// For steps that cannot go on without a player. InitializeUI reads the handle itself instead,
// because a scene without a player must still get through its setup.
Platform::VideoPlayer& MediaManager::Player() const {
    Platform::VideoPlayer* player = m_mediaCtrl.Get();
    if (!player) throw std::runtime_error("MediaManager: the scene gives no video player");
    return *player;
}

// The catalog's type name depends on the build, so messages to the catalog take it from here;
// GroupViewer does so too when it starts a film.
const char* MediaManager::CatalogType() {
    return GeneralData::buildModality == BuildModality::NoVR ? "CatalogManagerNoVR" : "CatalogManager";
}

void MediaManager::InitializeUI(bool) {
    ShowScreen(false);
    if (Platform::VideoPlayer* player = m_mediaCtrl.Get()) {
        // The callbacks hold a handle and not this, so one that fires after the manager is gone
        // finds nothing and does nothing.
        Platform::Handle<MediaManager> self = GetHandle<MediaManager>();
        player->onReady = [self] {
            if (MediaManager* m = self.Get()) m->Callback_OnReady();
        };
        player->onFirstFrameReady = [self] {
            if (MediaManager* m = self.Get()) m->Callback_OnVideoFirstFrameReady();
        };
        player->onEnd = [self] {
            if (MediaManager* m = self.Get()) m->Callback_OnEnd();
        };
        player->onError = [self](int code, int extra) {
            if (MediaManager* m = self.Get()) m->Callback_OnError(code, extra);
        };
    }
    // The first play message is accepted only from Stopped, so the state must be set here.
    SetFSMState(EntityState::_MEDIAMANAGER_State, EntityState::MEDIAMANAGER_Stopped);
}

void MediaManager::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Play:
                // A play during Loading or Playing is ignored without notice. Whoever wants
                // another film sends a stop and waits for Stopped, as GroupViewer does.
                if (GetFSMState(EntityState::_MEDIAMANAGER_State, FSMstate::Current) ==
                    EntityState::MEDIAMANAGER_Stopped) {
                    ContentSelector* content = data.AsEntity<ContentSelector>();
                    if (!content) throw std::runtime_error("MediaManager: the content to play is gone");
                    Play(*content);
                }
                break;
            case EntityMessage::GENERIC_Stop:
                // Set before Callback_OnEnd, which uses it to tell a stop from a film that broke
                // off: otherwise a stopped local film would lose its file and a position would not
                // be kept.
                m_stoppedByUser = true;
                Callback_OnEnd();
                break;
            case EntityMessage::GENERIC_GoTo:
                Player().SeekToFraction(data.As<float>());
                break;
            case EntityMessage::GENERIC_Pause:
                if (Player().IsInitialised() && Player().State() == Platform::VideoState::Playing) Player().Pause();
                break;
            case EntityMessage::GENERIC_Unpause:
                Player().Play();
                break;
            case EntityMessage::UI_Click:
                if (ClickedButton::IdOf(data) == ButtonId::Button_SwitchTransport) SwitchTransportControl();
                break;
            case EntityMessage::MEDIAMANAGER_ActivateTransportControl:
                // A message without data means switch on.
                ActivateTransportControl(data.IsNone() || data.As<bool>(), false);
                break;
            case EntityMessage::MEDIAMANAGER_SwitchTransportControl:
                SwitchTransportControl();
                break;
            default:
                break;
        }
    });
}

void MediaManager::Play(ContentSelector& content) {
    EntityDB::SendMessage("UImanager", "", EntityMessage::GENERIC_Hide, UIobjectID::ALL);
    EntityDB::SendMessage("ResumeOffer", "", EntityMessage::GENERIC_Stop);
    // Must come before the URL is built, since Streamed and LocalCopy read the current content.
    m_currentContent = content.GetHandle<ContentSelector>();
    // Unloads the previous film and clears m_resumeSeekPosition, so the stored position can only
    // be looked up after this call.
    PrepareForPlaying();
    if (GeneralData::buildModality == BuildModality::Cardboard)
        EntityDB::SendMessage("UImanager", "", EntityMessage::GENERIC_Show, UIobjectID::PanelCardboardRecenter);
    std::string url = Streamed() ? content.m_url + content.m_fileName : LocalCache::LocalFileUrl(LocalCopy());
    m_bMediaError = false;
    m_resumeSeekPosition = 0;
    m_normalizedTime = 0;
    m_seekPosition = 0;
    m_duration = 0;
    // Kept until Callback_OnReady, which seeks there once the film can be played.
    m_resumeSeekPosition = Resume().Find(content.m_id);
    Utils::DebugLog("LOAD " + url);
    std::string refused;
    // Load gives back the reason for a refusal, or an empty text when it takes the film.
    Platform::Guard([&] { refused = Player().Load(url, content.m_soundTrack); });
    SetFSMState(EntityState::_MEDIAMANAGER_State, EntityState::MEDIAMANAGER_Loading);
    // The record's subtitle file is on the server: a film played from its local copy goes without.
    if (refused.empty() && GeneralData::isOnline && !content.m_subtitlesUrl.empty())
        if (const std::string why = Player().AddSubtitles(content.m_subtitlesUrl); !why.empty()) Utils::DebugLog(why);
    if (refused.empty()) return;
    // A film the player refuses at once ends here, as a failed one does, so the next play is
    // taken; the local copy is not to blame and stays.
    Utils::DebugLog(refused);
    EntityDB::SendMessage("UImanager", "", EntityMessage::UIMANAGER_SetTextInfo, "msg_content_error");
    // The state is Loading here, so Callback_OnEnd skips its Playing part: neither the file nor
    // the stored position is touched, and the state returns to Stopped.
    Callback_OnEnd();
}

// A content marked m_directFilm is streamed even offline, so it is never looked for among the
// local copies and none is deleted on its account.
bool MediaManager::Streamed() const {
    const ContentSelector* content = m_currentContent.Get();
    return GeneralData::isOnline || (content && content->m_directFilm);
}

// Throws when the content has gone, because the file name is made from its name, id and file name.
std::string MediaManager::LocalCopy() const {
    ContentSelector* content = m_currentContent.Get();
    if (!content) throw std::runtime_error("MediaManager: no current content");
    return GeneralData::localDataPath +
           LocalCache::LocalVideoName(GeneralData::useZephrin, content->m_name, content->m_id, content->m_fileName);
}

void MediaManager::DeleteLocalCopy() const {
    std::string file = LocalCopy();
    std::error_code error;
    // The error_code overloads report failures without throwing. A file that is not there gives
    // false and no error, so nothing is logged and a second call does no harm.
    if (std::filesystem::exists(file, error) && std::filesystem::remove(file, error))
        Utils::DebugLog("MediaManager: deleted the local copy " + file + ", to be fetched again");
    else if (error)
        Utils::DebugLog("MediaManager: could not delete " + file + ": " + error.message());
}

void MediaManager::PrepareForPlaying() {
    Platform::Guard([&] {
        Player().Stop();
        // Cleared for the new film; a flag left from an earlier stop would make a lost connection
        // look like a stop by the user.
        m_stoppedByUser = false;
        UnloadAndStop(EntityMessage::GENERIC_Show);
    });
    ShowScreen(false);
}

// Unloads the film, clears the playback values and enters Stopped, with the wait trail shown
// (`waitTrail` GENERIC_Show: a film is being prepared) or hidden (GENERIC_Hide: it has ended), the
// pointer shown and the transport controls off and reset.
void MediaManager::UnloadAndStop(EntityMessage waitTrail) {
    // The player's position is lost with the film, so Callback_OnEnd reads and stores it before
    // calling this.
    Platform::VideoPlayer& player = Player();
    if (player.IsInitialised()) player.Unload();
    m_resumeSeekPosition = 0;
    m_normalizedTime = 0;
    m_seekPosition = 0;
    m_duration = 0;
    m_visibilityTime = m_visibilityMaxTime;
    EntityDB::SendMessage("UImanager", "", waitTrail, UIobjectID::WaitTrail);
    EntityDB::SendMessage("InputManager", "", EntityMessage::GENERIC_Show);
    EntityDB::SendMessage("TransportControl", "", EntityMessage::GENERIC_Activate, false);
    EntityDB::SendMessage("TransportControl", "", EntityMessage::GENERIC_Reset);
    // Entered last, after the values are cleared; from here a new play is accepted.
    SetFSMState(EntityState::_MEDIAMANAGER_State, EntityState::MEDIAMANAGER_Stopped);
}

// With `show` false or no content each flag below is false and every screen is hidden. Otherwise
// the view type picks the stereo pair, the mono sphere or the flat screen. Screens are fitted
// before they are shown, so none appears with the previous film's settings.
void MediaManager::ShowScreen(bool show) {
    ContentSelector* content = m_currentContent.Get();
    const bool on = show && content;
    // The fallback keeps the code below from reading a content that is not there.
    const ViewType view = on ? content->m_viewType : ViewType::Flat2D;
    const bool sideBySide = on && content->m_stereoSideBySide;
    const bool stereoSphere = on && IsStereoSphere(view);
    const bool monoSphere = on && IsAroundViewer(view) && !IsStereoSphere(view);
    const bool flat = on && !IsAroundViewer(view);
    const bool flat3D = flat && view == ViewType::Flat3D;
    const bool black = IsHalfSphere(view);
    if (stereoSphere) {
        // A film with the default lens angle gets zoom 1, a wider one less than 1 and a narrower
        // one more.
        const float zoom = view == ViewType::Fisheye180 ? kDefaultFisheyeFov / content->m_fisheyeFov : 1;
        Fit(m_leftScreen.Get(), SphereOf(view), FramePart::LeftEye, sideBySide, zoom, black);
        Fit(m_rightScreen.Get(), SphereOf(view), FramePart::RightEye, sideBySide, zoom, black);
    }
    if (monoSphere) Fit(m_monoScreen.Get(), SphereOf(view), FramePart::Whole, false, 1, black);
    if (flat) {
        Fit(FlatQuad(m_flatScreen.Get(), 0), Platform::MeshKind::Quad, flat3D ? FramePart::LeftEye : FramePart::Whole,
            sideBySide, 1, false);
        // The right eye's quad is fitted for a 2D film as well but stays hidden then; the last
        // line shows it for Flat3D only.
        Fit(FlatQuad(m_flatScreen.Get(), 1), Platform::MeshKind::Quad, FramePart::RightEye, sideBySide, 1, false);
    }
    // All are set each time, so going from one view type to another also hides the screen used
    // before.
    SetShown(m_leftScreen.Get(), stereoSphere);
    SetShown(m_rightScreen.Get(), stereoSphere);
    SetShown(m_monoScreen.Get(), monoSphere);
    SetShown(m_flatScreen.Get(), flat);
    SetShown(FlatQuad(m_flatScreen.Get(), 1), flat3D);
}

void MediaManager::Callback_OnReady() {
    Utils::DebugLog("Callback_OnReady");
    Platform::VideoPlayer& player = Player();
    player.Play();
    // A position of 0 means nothing was stored, and the film simply runs from its start.
    if (m_resumeSeekPosition > 0) player.SeekTo(m_resumeSeekPosition);
    m_visibilityTime = m_visibilityMaxTime;
    EntityDB::SendMessage("InputManager", "", EntityMessage::GENERIC_Hide);
    EntityDB::SendMessage("TransportControl", "", EntityMessage::GENERIC_Activate, false);
    ContentSelector* content = m_currentContent.Get();
    EntityDB::SendMessage("TransportControl", "", EntityMessage::TRANSPORTCONTROL_WriteTitle,
                          content ? content->m_name : std::string());
    // From here Update drives the controls and Callback_OnEnd judges how the film ended; the
    // picture itself appears only with the first frame.
    SetFSMState(EntityState::_MEDIAMANAGER_State, EntityState::MEDIAMANAGER_Playing);
}

void MediaManager::Callback_OnVideoFirstFrameReady() {
    Utils::DebugLog("Callback_OnVideoFirstFrameReady");
    ContentSelector* content = m_currentContent.Get();
    const int width = Player().VideoWidth(), height = Player().VideoHeight();
    // A 2:1 frame is an equirectangular 360° film, any other a flat one.
    if (content && content->m_layoutFromShape && width > 0 && height > 0) {
        // The test is exact: 3840x1920 becomes Mono360, while 3840x1900 is taken as flat.
        content->m_viewType = width == 2 * height ? ViewType::Mono360 : ViewType::Flat2D;
        // The result is written into the content itself, so the next play of it skips this step.
        content->m_layoutFromShape = false;
        Utils::DebugLog("the frame's shape " + std::to_string(width) + "x" + std::to_string(height) + " makes it " +
                        ToString(content->m_viewType));
    }
    EntityDB::SendMessage("UImanager", "", EntityMessage::GENERIC_Hide, UIobjectID::WaitTrail);
    EntityDB::SendMessage(CatalogType(), "", EntityMessage::MEDIAMANAGER_VideoStarted);
    Platform::SceneObject* flat = m_flatScreen.Get();
    if (content && !IsAroundViewer(content->m_viewType) && flat && width > 0 && height > 0) {
        const float ratio = content->m_viewType == ViewType::Flat3D
                                ? EyeHeightOverWidth(width, height, content->m_stereoSideBySide)
                                : static_cast<float>(height) / static_cast<float>(width);
        // The picture's width stays 1 and its height follows the film: 1920x1080 gives 0.5625.
        flat->Child(0).Child(0).GetTransform().SetLocalScale({1, 1, ratio});
        if (const Platform::Camera* camera = m_flatFillCamera.Get())
            FillView(*flat, ratio, *camera, GetEngine().GetDevice());
    }
    // Comes last, because the view type may have just been decided and the quad resized; shown
    // earlier, the film could appear in the wrong shape.
    ShowScreen(true);
}

void MediaManager::Callback_OnError(int, int) {
    Utils::DebugLog("Callback_OnError");
    // Only marks the failure. The next Update shows the notice, deletes a local copy and ends the
    // film; Play clears the mark, so an old error does not end a new film.
    m_bMediaError = true;
}

void MediaManager::Callback_OnEnd() {
    Platform::Guard([&] {
        Utils::DebugLog("Callback_OnEnd");
        Platform::VideoPlayer& player = Player();
        if (GetFSMState(EntityState::_MEDIAMANAGER_State, FSMstate::Current) == EntityState::MEDIAMANAGER_Playing) {
            // More than a second short counts as early: of 600000 ms, an end at 598500 is early
            // and one at 599500 is not. The margin allows for films that end slightly before their
            // stated duration.
            const bool endedEarly = !m_stoppedByUser && player.Position() < player.Duration() - 1000;
            // A local file that breaks off is taken as damaged and removed, so that it can be
            // fetched again.
            if (!Streamed() && endedEarly) DeleteLocalCopy();
            // Streamed, a film that reaches its "end" well before its duration has lost the server.
            const bool lostServer = Streamed() && endedEarly && player.State() == Platform::VideoState::End;
            // The report and the stored position both read the player, so they come before Stop
            // and the unloading.
            if (lostServer) ReportLostServer();
            RememberOrForgetPosition(lostServer);
            player.Stop();
        }
        UnloadAndStop(EntityMessage::GENERIC_Hide);
    });
    ShowScreen(false);
    // Sent for every end, including a film that was refused or stopped while loading, so the
    // catalog hears of it even when no VideoStarted came before.
    EntityDB::SendMessage(CatalogType(), "", EntityMessage::MEDIAMANAGER_VideoEnded);
}

// The stream ended early: the error notice, and the position is kept, so that the next play,
// once the server is back, goes on from there; the resume offer watches for the server.
void MediaManager::ReportLostServer() {
    Platform::VideoPlayer& player = Player();
    ContentSelector* content = m_currentContent.Get();
    Utils::DebugLog("MediaManager: " + (content ? "\"" + content->m_name + "\"" : std::string("the film")) +
                    " stopped at " + std::to_string(player.Position()) + " of " + std::to_string(player.Duration()) +
                    " ms: the connection to the server was lost; the next play goes on from there");
    EntityDB::SendMessage("UImanager", "", EntityMessage::UIMANAGER_SetTextInfo, "msg_content_error");
    // The notice above needs no content, but the resume offer must know which film to offer.
    if (content)
        EntityDB::SendMessage("ResumeOffer", "", EntityMessage::MEDIAMANAGER_StreamLost, MessageData(*content));
}

// A stop by the user well before the end is remembered for the next play, and so is a lost server
// wherever it broke off; reaching the end forgets it. A failed playback changes nothing.
void MediaManager::RememberOrForgetPosition(bool lostServer) {
    ContentSelector* content = m_currentContent.Get();
    if (!content) return;
    Platform::VideoPlayer& player = Player();
    Platform::Guard([&] {
        // At most one case applies, since a stop by the user rules out a lost server. A player
        // that failed is in none of these states, so the stored position stays as it was.
        if (lostServer)
            Resume().BrokeOff(content->m_id, player.Position());
        else if (m_stoppedByUser)
            Resume().Stopped(content->m_id, player.Position(), player.Duration());
        else if (player.State() == Platform::VideoState::End)
            Resume().Forget(content->m_id);
    });
}

void MediaManager::Update() {
    Platform::Guard([&] {
        // Runs in every state, before the return below. Each eye's sphere takes its camera's
        // position but not its rotation, so the head can turn inside the film while moving does
        // not bring the sphere nearer.
        if (Platform::SceneObject* screen = m_leftScreen.Get())
            if (Platform::SceneObject* cam = m_leftCam.Get())
                screen->GetTransform().SetPosition(cam->GetTransform().Position());
        if (Platform::SceneObject* screen = m_rightScreen.Get())
            if (Platform::SceneObject* cam = m_rightCam.Get())
                screen->GetTransform().SetPosition(cam->GetTransform().Position());

        // Checked before the Playing test, because a film can also fail while Loading. The mark is
        // cleared first, so that one error is handled once.
        if (m_bMediaError) {
            m_bMediaError = false;
            EntityDB::SendMessage("UImanager", "", EntityMessage::UIMANAGER_SetTextInfo, "msg_content_error");
            if (!Streamed()) DeleteLocalCopy();
            Callback_OnEnd();
        }
        if (GetFSMState(EntityState::_MEDIAMANAGER_State, FSMstate::Current) != EntityState::MEDIAMANAGER_Playing)
            return;

        // Showing the controls sets the time to 0; frame times then add up until they pass the
        // maximum and the controls are hidden.
        if (m_visibilityTime > m_visibilityMaxTime)
            ActivateTransportControl(false, false);
        else
            m_visibilityTime += GetEngine().DeltaTime();

        Platform::VideoPlayer& player = Player();
        // The furthest point reached so far: seeking back does not lower it.
        m_seekPosition = std::max(m_seekPosition, player.Position());

        if (GeneralData::buildModality != BuildModality::NoVR) {
            if (InputManager::m_inputModality == InputModality::GazeTime) {
                Platform::Camera* camera = Platform::Camera::Main();
                float pitch = camera ? Utils::RemapRotation(camera->GetTransform().EulerAngles().x) : 0;
                // Other modalities use a touch or a quick turn of the pointing ray. Each such
                // frame restarts the hiding time, so the controls stay up while the viewer is
                // active.
                if (pitch > kLookDownAngle) ActivateTransportControl(true, false);
            } else if (InputManager::m_touchDown || InputManager::m_rayDirectionVel.Length() > 1) {
                ActivateTransportControl(true, false);
            }
        }

        m_duration = static_cast<float>(player.Duration());
        float position = static_cast<float>(player.Position());
        // While the duration is still 0 the fraction keeps its last value and nothing is divided
        // by zero. At 90000 of 600000 ms it is 0.15.
        if (m_duration > 0) m_normalizedTime = position / m_duration;
        EntityDB::SendMessage("TransportControl", "", EntityMessage::TRANSPORTCONTROL_SetCursorPos, m_normalizedTime);
        EntityDB::SendMessage("TransportControl", "", EntityMessage::TRANSPORTCONTROL_WriteTime,
                              Utils::FormatTime(position / 1000.0f, false, false) + " / " +
                                  Utils::FormatTime(m_duration / 1000.0f, false, false));
    });
}

// The pointer is shown and hidden together with the controls, and m_transportControlsVisible
// records the choice for SwitchTransportControl. The calls in this class pass `bReset` as false,
// which sends GENERIC_Show with the flag instead of GENERIC_Activate.
void MediaManager::ActivateTransportControl(bool bActivate, bool bReset) {
    m_visibilityTime = bActivate ? 0 : m_visibilityMaxTime;
    EntityDB::SendMessage("TransportControl", "",
                          bReset ? EntityMessage::GENERIC_Activate : EntityMessage::GENERIC_Show, bActivate);
    EntityDB::SendMessage("InputManager", "", bActivate ? EntityMessage::GENERIC_Show : EntityMessage::GENERIC_Hide);
    m_transportControlsVisible = bActivate;
}

void MediaManager::SwitchTransportControl() {
    Utils::DebugLog("SWITCH Controlli trasporto");
    ActivateTransportControl(!m_transportControlsVisible, false);
}

}  // namespace Quenby
