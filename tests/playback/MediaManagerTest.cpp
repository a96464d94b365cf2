// The media manager over a scripted video player: the play request and its address, the screens
// of each view type, the transport controls' timer and the rules that show them, the time text,
// the end of playback with its offline clean-up, errors, and the resume position.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "catalog/ContentSelector.h"
#include "framework/EntityDB.h"
#include "input/InputManager.h"
#include "input/InputTarget.h"
#include "platform/audio/FilmSpatialSound.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/video/VideoPlayer.h"
#include "playback/MediaManager.h"
#include "state/GeneralData.h"
#include "support/EntityFixture.h"
#include "support/FakeVideoBackend.h"

namespace Quenby::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives a MediaManager through entity messages and checks what leaves it on two sides: the calls
// that reach a fake video backend, and the messages that reach recorders standing in for the
// interface, input, controls, catalogs and resume offer. A typical test plays a film, lets the
// backend open it and show a picture, and runs a frame after each step, because the manager takes
// up the player's events when a frame runs. The recorders share one list, which SetUp empties and
// tests empty again before the step they look at. Build, online state and touch are static
// settings that tests change as they go.
std::string Describe(const MessageData& data) {
    if (data.Holds<bool>()) return data.As<bool>() ? " true" : " false";
    // std::to_string writes six decimals, so a test that expects a float must build its text the
    // same way, as the cursor test does.
    if (data.Holds<float>()) return " " + std::to_string(data.As<float>());
    if (data.Holds<std::string>()) return " \"" + data.As<std::string>() + "\"";
    if (data.Holds<UIobjectID>()) return " " + ToString(data.As<UIobjectID>());
    // A type not listed above leaves only the message name in the record.
    return "";
}

// Every message the media manager sends, as "Type MESSAGE data".
std::vector<std::string>& Sent() {
    // The recorders are created by type and hold no pointer to the test, so they meet it in this
    // static list. It outlives a single test, hence the clear in SetUp.
    static std::vector<std::string> sent;
    return sent;
}
class Recorder : public Probe {
public:
    void DeliverMessage(EntityMessage msg, const MessageData& data, float) override {
        // TypeName() gives the concrete class, so one override serves all the recorders. Describe
        // brings its own leading space, which keeps a message without data free of a trailing one.
        Sent().push_back(TypeName() + " " + ToString(msg) + Describe(data));
    }
};
// The recorders bear the type names that messages are addressed to, just as Play() below addresses
// "MediaManager". Renaming one would change the recorded text the tests compare.
class UImanager : public Recorder {};
// Hides the real class of this name in the tests below, which therefore write Quenby::InputManager
// to reach the touch flag and the input modality.
class InputManager : public Recorder {};
class TransportControl : public Recorder {};
class CatalogManager : public Recorder {};
class CatalogManagerNoVR : public Recorder {};
class ResumeOffer : public Recorder {};

class MediaManagerTest : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        Sent().clear();
        // Takes the address of the pointer because the backend starts only with the first film:
        // fake stays null until a test has called Play().
        InstallFakeVideo(engine, &fake);
        // These settings are static and tests change them, so each test has to begin by setting
        // the headset build and the online state again.
        GeneralData::buildModality = BuildModality::Oculus;
        GeneralData::useZephrin = true;
        GeneralData::isOnline = true;
        GeneralData::localDataPath = (Dir() / "data").string() + "/";
        std::filesystem::create_directories(Dir() / "data");
        Platform::Scene& scene = engine.ActiveScene();
        Add<UImanager>("UI");
        Add<InputManager>("Input");
        Add<TransportControl>("Controls");
        Add<CatalogManager>("Catalog");
        Add<CatalogManagerNoVR>("CatalogNoVR");
        Add<ResumeOffer>("ResumeOffer");
        Platform::SceneObject& camera = scene.CreateRoot("Main Camera");
        camera.AddComponent<Platform::Camera>();
        m_camera = &camera;
        player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
        mono = &scene.CreateRoot("Mono");
        left = &scene.CreateRoot("Left");
        right = &scene.CreateRoot("Right");
        flat = &scene.CreateRoot("Flat");
        // The picture sits two levels below the flat screen. Its scale takes the film's shape,
        // while the screen above it is what gets moved and switched on or off.
        picture = &flat->AddChild("Frame").AddChild("Picture");
        content = &Add<ContentSelector>("Item");
        content->Create("La casa blu", ContentType::Video, ViewType::Mono360, "https://cdn/v/", "film.mp4", "", "");
        // The id must not be 0, or no resume position is kept. It is also part of the local copy's
        // file name, so LocalCopy() has to follow a change here.
        content->m_id = 42;
        media = &Add<MediaManager>("MediaManager");
        media->m_mediaCtrl = player->GetHandle<Platform::VideoPlayer>();
        media->m_monoScreen = mono->GetHandle();
        media->m_leftScreen = left->GetHandle();
        media->m_rightScreen = right->GetHandle();
        media->m_flatScreen = flat->GetHandle();
        RunFrames(1);
    }

    void Play() { EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Play, MessageData(*content)); }
    // Played, ready and showing its first frame, `durationMs` long.
    void PlayToFirstFrame(int durationMs = 60000) {
        // The order matters. The opened film starts to play in the first frame run; only the
        // picture shown after that, taken up in the second, reveals the screens and tells the
        // catalog that the video started.
        Play();
        fake->Open(durationMs);
        RunFrames(1);
        fake->ShowFrame();
        RunFrames(1);
    }
    EntityState State() const { return media->GetFSMState(EntityState::_MEDIAMANAGER_State, FSMstate::Current); }
    // Matches by prefix, so "CatalogManager" also finds what went to CatalogManagerNoVR. Tests use
    // this to look at both catalogs at once.
    std::vector<std::string> SentTo(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& s : Sent())
            if (s.rfind(prefix, 0) == 0) found.push_back(s);
        return found;
    }
    // Compares the whole text, data included: "TransportControl GENERIC_Show false" is not counted
    // under "TransportControl GENERIC_Show".
    int Count(const std::string& message) const {
        return static_cast<int>(std::count(Sent().begin(), Sent().end(), message));
    }
    // The name is made of the title with its spaces as underscores, the id and the file name. It
    // must equal what the manager builds, or the tests on deletion would watch the wrong file.
    std::filesystem::path LocalCopy() const { return Dir() / "data" / "_La_casa_blu_42_film.mp4"; }

    FakeVideoBackend* fake = nullptr;
    Platform::VideoPlayer* player = nullptr;
    Platform::SceneObject *mono = nullptr, *left = nullptr, *right = nullptr, *flat = nullptr, *picture = nullptr;
    Platform::SceneObject* m_camera = nullptr;
    ContentSelector* content = nullptr;
    MediaManager* media = nullptr;
};

TEST_F(MediaManagerTest, APlayRequestPreparesAndLoadsTheRemoteAddress) {
    std::vector<std::string> log = LogLinesOf([&] { Play(); });
    EXPECT_THAT(log, Contains("LOAD https://cdn/v/film.mp4"));
    EXPECT_THAT(fake->calls, ElementsAre("Load https://cdn/v/film.mp4"));
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Loading);
    EXPECT_EQ(MediaManager::m_currentContent.Get(), content);
    // The exact list fixes the order: everything is hidden before the wait trail is shown, since
    // the other way round the trail would be hidden too. It also shows that setup sent these
    // recorders nothing.
    EXPECT_THAT(Sent(), ElementsAre("UImanager GENERIC_Hide ALL", "ResumeOffer GENERIC_Stop",
                                    "UImanager GENERIC_Show WaitTrail", "InputManager GENERIC_Show",
                                    "TransportControl GENERIC_Activate false", "TransportControl GENERIC_Reset"));
}

TEST_F(MediaManagerTest, OfflineItPlaysTheCacheCopy) {
    GeneralData::isOnline = false;
    GeneralData::buildModality = BuildModality::Cardboard;
    Play();
    // The remote address is not tried at all when offline. The test writes no film to this place,
    // as only the address handed to the player is compared.
    EXPECT_THAT(fake->calls, ElementsAre("Load file://" + LocalCopy().string()));
    EXPECT_THAT(Sent(), Contains("UImanager GENERIC_Show PanelCardboardRecenter"));
}

// A film opened directly (a file or a film dropped over an offline catalog) plays from its own
// address, and its failure deletes no copy of the catalog's.
TEST_F(MediaManagerTest, OfflineAFilmOpenedDirectlyPlaysItsOwnAddress) {
    // A copy with the very name the manager would look for, so that a wrong deletion would be
    // noticed.
    std::ofstream(LocalCopy()) << "film";
    GeneralData::isOnline = false;
    content->m_directFilm = true;
    Play();
    EXPECT_THAT(fake->calls, ElementsAre("Load https://cdn/v/film.mp4"));
    fake->Fail(1, -1004);
    // Two frames, because a player error does not end playback in the first frame after it.
    RunFrames(2);
    EXPECT_TRUE(std::filesystem::exists(LocalCopy()));
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Stopped);
}

// The record's subtitle file is added to the film loaded; a local copy, played offline, goes without.
TEST_F(MediaManagerTest, TheRecordsSubtitlesComeWithTheFilmWhenOnline) {
    content->m_subtitlesUrl = "https://cdn/v/film.vtt";
    Play();
    EXPECT_THAT(fake->calls, ElementsAre("Load https://cdn/v/film.mp4", "AddSubtitles https://cdn/v/film.vtt"));
    // Without this stop the second play would be ignored, as the first film is still loading.
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    GeneralData::isOnline = false;
    fake->calls.clear();
    Play();
    EXPECT_THAT(fake->calls, Not(Contains("AddSubtitles https://cdn/v/film.vtt")));
}

// The first repeat meets the loading state and the second the playing state. The exact list of one
// load and one play shows that neither got through to the player.
TEST_F(MediaManagerTest, ASecondPlayWhileLoadingOrPlayingIsIgnored) {
    Play();
    Play();
    fake->Open(60000);
    RunFrames(1);
    Play();
    EXPECT_THAT(fake->calls, ElementsAre("Load https://cdn/v/film.mp4", "Play"));
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Playing);
}

TEST_F(MediaManagerTest, ReadyPlaysAndWritesTheTitle) {
    Play();
    Sent().clear();
    fake->Open(60000);
    RunFrames(1);
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Playing);
    EXPECT_THAT(fake->calls.back(), "Play");
    EXPECT_THAT(SentTo("InputManager"), Contains("InputManager GENERIC_Hide"));
    EXPECT_THAT(Sent(), Contains("TransportControl TRANSPORTCONTROL_WriteTitle \"La casa blu\""));
    // The prefix covers both catalogs: neither hears of the film before a picture is shown, even
    // though it already plays.
    EXPECT_TRUE(SentTo("CatalogManager").empty());
}

// The first frame reveals the screens of the content's view type and nothing else.
TEST_F(MediaManagerTest, TheFirstFrameShowsTheScreensOfTheViewType) {
    struct Case {
        ViewType view;
        bool mono, left, right, flat;
    };
    const Case cases[] = {
        {ViewType::Mono360, true, false, false, false},    {ViewType::Mono180, true, false, false, false},
        {ViewType::Cubemap360, true, false, false, false}, {ViewType::Stereo360, false, true, true, false},
        {ViewType::Stereo180, false, true, true, false},   {ViewType::Fisheye180, false, true, true, false},
        {ViewType::Flat3D, false, false, false, true},     {ViewType::Flat2D, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.view));
        content->m_viewType = c.view;
        Sent().clear();
        PlayToFirstFrame();
        EXPECT_EQ(mono->ActiveSelf(), c.mono);
        EXPECT_EQ(left->ActiveSelf(), c.left);
        EXPECT_EQ(right->ActiveSelf(), c.right);
        EXPECT_EQ(flat->ActiveSelf(), c.flat);
        EXPECT_EQ(Count("CatalogManager MEDIAMANAGER_VideoStarted"), 1);
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
        // One manager plays all the view types in turn, so a stop has to hide every screen; one
        // left on would still be showing under the next type.
        for (auto* screen : {mono, left, right, flat}) EXPECT_FALSE(screen->ActiveSelf());
    }
    // 1920 x 1080: the picture carries the ratio in its local z.
    EXPECT_EQ(picture->GetTransform().LocalScale(), (Platform::Vec3{1, 1, 1080.0f / 1920.0f}));
}

// On the phone a flat film fills the landscape view in its own shape, as near as its width or its
// height allows (here a 60° high view of a 9:16 phone turned, and a screen one unit wide); in the
// headset room (no camera to fill) the screen keeps its place.
TEST_F(MediaManagerTest, OnThePhoneAFlatFilmFillsTheViewInItsShape) {
    Platform::DeviceProfile device = engine.GetDevice();
    device.screenWidth = 1080;
    device.screenHeight = 1920;
    engine.SetDevice(device);
    Platform::Camera& phone = engine.ActiveScene().CreateRoot("Camera360").AddComponent<Platform::Camera>();
    phone.fieldOfView = 60;
    content->m_viewType = ViewType::Flat2D;
    flat->GetTransform().SetLocalPosition({0, 0, 4});
    auto playAt = [&](int width, int height) {
        Play();
        fake->Open(60000, width, height);
        RunFrames(1);
        fake->ShowFrame();
        RunFrames(1);
        const float z = flat->GetTransform().LocalPosition().z;
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
        return z;
    };
    // With m_flatFillCamera not set, the distance of 4 given above must come through untouched.
    EXPECT_FLOAT_EQ(playAt(1920, 1080), 4) << "no camera to fill";
    media->m_flatFillCamera = phone.GetHandle<Platform::Camera>();
    struct Case {
        int width, height;
        float distance;
    };
    // At distance d the view is 2 · d · tan 30° = 1.155 d high and, at 16:9, 2.053 d wide. The one
    // unit of width fits at 1 / 2.053 = 0.4871. A 1440 x 1080 film is 0.75 high and needs 0.75 /
    // 1.155 = 0.6495. The larger of the two distances wins, so nothing is cut off: for 2400 x 1000
    // the height alone would allow 0.361, but the width asks for 0.4871.
    const Case cases[] = {
        {1920, 1080, 0.4871f},  // the view's shape: fills it
        {1440, 1080, 0.6495f},  // narrower: as high as the view
        {2400, 1000, 0.4871f},  // wider: as wide as the view
    };
    for (const Case& c : cases) EXPECT_NEAR(playAt(c.width, c.height), c.distance, 1e-3) << c.width << "x" << c.height;
}

// A 3D film's eye: squeezed into half of a frame of a film's shape, it is meant at the frame's
// shape; in a frame twice as wide (or tall) it is its half.
TEST_F(MediaManagerTest, AFlat3DFilmsEyeIsShownAtTheShapeItIsMeantFor) {
    struct Case {
        bool sideBySide;
        int width, height;
        float ratio;
    };
    // Side by side, 3840 x 1080 holds two full eyes of 1920 x 1080, so half the frame gives the
    // ratio. In 1920 x 1080 each eye is squeezed to 960 x 1080, and using that half as it is would
    // show it too narrow; the whole frame's ratio is taken instead. Top and bottom works alike:
    // 1280 x 1440 holds eyes of 1280 x 720.
    const Case cases[] = {{true, 1920, 1080, 1080.0f / 1920},
                          {true, 3840, 1080, 1080.0f / 1920},
                          {false, 1920, 1080, 1080.0f / 1920},
                          {false, 1920, 2160, 1080.0f / 1920},
                          {false, 1280, 1440, 720.0f / 1280}};
    content->m_viewType = ViewType::Flat3D;
    for (const Case& c : cases) {
        content->m_stereoSideBySide = c.sideBySide;
        Play();
        fake->Open(60000, c.width, c.height);
        RunFrames(1);
        fake->ShowFrame();
        RunFrames(1);
        EXPECT_EQ(picture->GetTransform().LocalScale(), (Platform::Vec3{1, 1, c.ratio})) << c.width << "x" << c.height;
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    }
}

// Top and bottom (rows count from the bottom): the left eye sees the upper half; side by side,
// the left half.
TEST_F(MediaManagerTest, TheStereoScreensShowTheirEyesHalfOfTheFrame) {
    struct Case {
        bool sideBySide;
        Platform::Vec2 scale, leftOffset, rightOffset;
    };
    // The scale picks the size of the half and the offset where it begins. Top and bottom, the
    // left eye reads from 0.5 up to 1 in height and the right eye from 0 to 0.5; side by side, the
    // right eye begins at 0.5 in width.
    const Case cases[] = {{false, {1, 0.5f}, {0, 0.5f}, {0, 0}}, {true, {0.5f, 1}, {0, 0}, {0.5f, 0}}};
    // Each screen gets a material of its own, because with a shared one the offset of one eye
    // would overwrite that of the other.
    for (auto* screen : {left, right})
        screen->AddComponent<Platform::MeshRenderer>().material = std::make_shared<Platform::Material>();
    content->m_viewType = ViewType::Stereo360;
    for (const Case& c : cases) {
        content->m_stereoSideBySide = c.sideBySide;
        PlayToFirstFrame();
        Platform::Material& l = *left->GetComponent<Platform::MeshRenderer>()->material;
        Platform::Material& r = *right->GetComponent<Platform::MeshRenderer>()->material;
        EXPECT_EQ(l.mainTextureScale, c.scale);
        EXPECT_EQ(r.mainTextureScale, c.scale);
        EXPECT_EQ(l.mainTextureOffset, c.leftOffset);
        EXPECT_EQ(r.mainTextureOffset, c.rightOffset);
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    }
}

TEST_F(MediaManagerTest, ThePhoneBuildTellsItsOwnCatalog) {
    GeneralData::buildModality = BuildModality::NoVR;
    PlayToFirstFrame();
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    // Both catalogs would match this prefix, so the exact pair also proves that the headset's
    // catalog was told nothing.
    EXPECT_THAT(SentTo("CatalogManager"), ElementsAre("CatalogManagerNoVR MEDIAMANAGER_VideoStarted",
                                                      "CatalogManagerNoVR MEDIAMANAGER_VideoEnded"));
}

// After ready the controls count as expired: the hide goes out every second frame. A touch shows
// them; 3 s after the last activity they hide again.
TEST_F(MediaManagerTest, TheControlsHideAgainAfterTheirTimeAndTheHideRepeats) {
    PlayToFirstFrame();
    Sent().clear();
    RunFrames(10);
    EXPECT_EQ(Count("TransportControl GENERIC_Show false"), 5);
    // The flag is static and stays set until it is cleared, so it is up for exactly one frame.
    // Left set, it would keep counting as activity and the controls would not time out.
    Quenby::InputManager::m_touchDown = true;
    RunFrames(1);
    Quenby::InputManager::m_touchDown = false;
    EXPECT_TRUE(media->TransportControlsVisible());
    Sent().clear();
    // At 60 frames a second, 179 frames are 2.98 s, just short of the 3 s limit.
    RunFrames(179);
    EXPECT_EQ(Count("TransportControl GENERIC_Show false"), 0);
    // These frames carry the timer over its limit. As the hide goes out only every second frame,
    // one falls among them.
    RunFrames(3);
    EXPECT_EQ(Count("TransportControl GENERIC_Show false"), 1);
    EXPECT_FALSE(media->TransportControlsVisible());
}

// Gaze: looking down by more than 18° shows the controls; the phone never shows them per frame.
TEST_F(MediaManagerTest, ThePitchAndTheBuildDecideWhetherActivityShowsTheControls) {
    struct Case {
        BuildModality build;
        InputModality input;
        float pitch;
        bool touch;
        bool shown;
    };
    // A pitch of 350° is 10° upwards, so it must not pass for a large downward angle. With gaze
    // input, 10° down is too little and a touch does not make up for it; without gaze, a touch is
    // enough at any pitch, but not on the phone.
    const Case cases[] = {
        {BuildModality::Cardboard, InputModality::GazeTime, 20, false, true},
        {BuildModality::Cardboard, InputModality::GazeTime, 350, false, false},
        {BuildModality::Cardboard, InputModality::GazeTime, 10, true, false},
        {BuildModality::Oculus, InputModality::None, 0, true, true},
        {BuildModality::NoVR, InputModality::None, 0, true, false},
        {BuildModality::NoVR, InputModality::GazeTime, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.build) + " pitch " + std::to_string(c.pitch));
        GeneralData::buildModality = c.build;
        Quenby::InputManager::m_inputModality = c.input;
        m_camera->GetTransform().SetEulerAngles({c.pitch, 0, 0});
        PlayToFirstFrame();
        Quenby::InputManager::m_touchDown = c.touch;
        RunFrames(1);
        // Cleared before the next row, whose first frames would otherwise already see a touch.
        Quenby::InputManager::m_touchDown = false;
        EXPECT_EQ(media->TransportControlsVisible(), c.shown);
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    }
}

TEST_F(MediaManagerTest, OnlyTheRequestsShowTheControlsOnThePhone) {
    GeneralData::buildModality = BuildModality::NoVR;
    PlayToFirstFrame();
    std::vector<std::string> log = LogLinesOf(
        [&] { EntityDB::SendMessage("MediaManager", "", EntityMessage::MEDIAMANAGER_SwitchTransportControl); });
    // The controls start hidden here, so the switch has to show them.
    EXPECT_THAT(log, Contains("SWITCH Controlli trasporto"));
    EXPECT_TRUE(media->TransportControlsVisible());
    EntityDB::SendMessage("MediaManager", "", EntityMessage::MEDIAMANAGER_ActivateTransportControl, false);
    EXPECT_FALSE(media->TransportControlsVisible());
    // Without data the request counts as true, the opposite of the explicit false above.
    EntityDB::SendMessage("MediaManager", "", EntityMessage::MEDIAMANAGER_ActivateTransportControl);
    EXPECT_TRUE(media->TransportControlsVisible());
}

TEST_F(MediaManagerTest, EachFrameWritesTheCursorAndTheTimeText) {
    // 3725000 ms are 3725 s, or 1 h, 2 min and 5 s. The position of 75 s is written as "01:15",
    // without an hour part, because hours appear only when there are some.
    PlayToFirstFrame(3725000);
    fake->position = 75000;
    Sent().clear();
    RunFrames(1);
    EXPECT_THAT(Sent(), Contains("TransportControl TRANSPORTCONTROL_WriteTime \"01:15 / 01:02:05\""));
    EXPECT_THAT(Sent(),
                Contains("TransportControl TRANSPORTCONTROL_SetCursorPos " + std::to_string(75000.0f / 3725000)));
    EXPECT_EQ(media->SeekPosition(), 75000);
}

TEST_F(MediaManagerTest, PauseGoToAndUnpauseReachThePlayer) {
    PlayToFirstFrame(60000);
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Pause);
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Pause);
    // The position travels as a fraction of the duration: 0.5 of 60000 ms is 30000.
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_GoTo, 0.5f);
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Unpause);
    // The second pause adds no call, and the seek does not set the paused film going: the second
    // "Play" comes only with the unpause.
    EXPECT_THAT(fake->calls, ElementsAre("Load https://cdn/v/film.mp4", "Play", "Pause", "SeekTo 30000", "Play"));
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Playing);
}

// Offline, a film that ends more than a second before its duration is a damaged copy.
TEST_F(MediaManagerTest, OfflineAnEarlyEndDeletesTheLocalCopy) {
    struct Case {
        bool online;
        int endAt;
        bool kept;
    };
    // Of 60000 ms, an end at 58500 is 1500 early and costs the copy, while one at 59500 is 500
    // early and within the second allowed. Online the copy is kept even at 30000, since the film
    // did not come from it.
    const Case cases[] = {{false, 58500, false}, {false, 59500, true}, {true, 30000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.endAt) + (c.online ? " online" : " offline"));
        // Written anew for each row, because the first row's playback deletes it.
        std::ofstream(LocalCopy()) << "film";
        GeneralData::isOnline = c.online;
        PlayToFirstFrame(60000);
        Sent().clear();
        fake->ReachEnd(c.endAt);
        RunFrames(1);
        EXPECT_EQ(std::filesystem::exists(LocalCopy()), c.kept);
        EXPECT_THAT(Sent(), Contains("CatalogManager MEDIAMANAGER_VideoEnded"));
        EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Stopped);
        // The player has let go of the film as well; it is not only the manager's own state that
        // changed.
        EXPECT_EQ(player->State(), Platform::VideoState::NotReady);
    }
}

TEST_F(MediaManagerTest, AStopByTheUserNeverDeletes) {
    std::ofstream(LocalCopy()) << "film";
    GeneralData::isOnline = false;
    PlayToFirstFrame(60000);
    // 59 s before the end would count as a damaged copy if the film had ended there by itself. A
    // stop asked for by a message is not judged by its position.
    fake->position = 1000;
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    EXPECT_TRUE(std::filesystem::exists(LocalCopy()));
}

// The error is handled in the next frame, in any state: notice, clean-up offline, end.
TEST_F(MediaManagerTest, APlayerErrorShowsTheNoticeAndEndsPlayback) {
    std::ofstream(LocalCopy()) << "film";
    GeneralData::isOnline = false;
    Play();
    fake->Fail(1, -1004);
    RunFrames(1);
    // The first frame after the failure ends nothing yet; the notice and the clean-up come with
    // the second.
    EXPECT_THAT(Sent(), Not(Contains("CatalogManager MEDIAMANAGER_VideoEnded")));
    RunFrames(1);
    EXPECT_THAT(Sent(), Contains("UImanager UIMANAGER_SetTextInfo \"msg_content_error\""));
    // The film was still loading and no start was reported, yet the catalog is told of the end so
    // that it can come back.
    EXPECT_THAT(Sent(), Contains("CatalogManager MEDIAMANAGER_VideoEnded"));
    EXPECT_FALSE(std::filesystem::exists(LocalCopy()));
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Stopped);
}

TEST_F(MediaManagerTest, ALoadThePlayerRefusesShowsTheNoticeAndTheNextPlayIsTaken) {
    std::ofstream(LocalCopy()) << "film";
    GeneralData::isOnline = false;
    Play();  // the player's backend starts with the first film
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    Sent().clear();
    // Set only now, because fake does not exist before the first play.
    fake->refusal = "no decoder for this file";
    Play();
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Stopped);
    EXPECT_THAT(Sent(), Contains("UImanager UIMANAGER_SetTextInfo \"msg_content_error\""));
    // The play request had put up the wait trail, and with no film on its way nothing else would
    // take it down.
    EXPECT_THAT(Sent(), Contains("UImanager GENERIC_Hide WaitTrail"));
    EXPECT_THAT(Sent(), Contains("CatalogManager MEDIAMANAGER_VideoEnded"));
    EXPECT_TRUE(std::filesystem::exists(LocalCopy())) << "the copy is not to blame";
    fake->refusal.clear();
    Play();
    EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Loading);
    // All three plays got as far as the backend: the first, the refused one and the one after it.
    // The refusal did not leave the manager in a state that ignores requests.
    EXPECT_EQ(std::count_if(fake->calls.begin(), fake->calls.end(),
                            [](const std::string& c) { return c.rfind("Load ", 0) == 0; }),
              3);
}

// Stopped more than 10 s before the end: the next play seeks there once ready; the end forgets.
TEST_F(MediaManagerTest, AnInterruptedPlaybackResumesWhereItStopped) {
    PlayToFirstFrame(60000);
    // 40 s of the 60 are left, well over the 10 s needed for the position to be remembered.
    fake->position = 20000;
    EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    fake->calls.clear();
    Play();
    EXPECT_EQ(media->ResumeSeekPosition(), 20000);
    fake->Open(60000);
    RunFrames(1);
    // The old film is unloaded by the second play. The seek comes after "Play", since it has to
    // wait until the new film is open.
    EXPECT_THAT(fake->calls, ElementsAre("Unload", "Load https://cdn/v/film.mp4", "Play", "SeekTo 20000"));

    // Reaching the end clears the stored position, so the next play begins at 0.
    fake->ReachEnd(60000);
    RunFrames(1);
    fake->calls.clear();
    Play();
    EXPECT_EQ(media->ResumeSeekPosition(), 0);
}

// Online, an end well before the duration is a lost server: the notice, the resume offer told, and
// the next play goes on from there, also when little was left; an end within the last second is
// the film's own.
TEST_F(MediaManagerTest, OnlineAnEarlyEndIsALostServerAndKeepsThePosition) {
    struct Case {
        int endAt;
        bool lost;
    };
    // At 55000 only 5 s are left, too little for a stop by the user to be remembered, but a lost
    // stream keeps its position all the same. At 59500 the film is half a second short, which
    // passes as its own end.
    for (const Case& c : {Case{12000, true}, Case{55000, true}, Case{59500, false}}) {
        SCOPED_TRACE(c.endAt);
        PlayToFirstFrame(60000);
        Sent().clear();
        fake->ReachEnd(c.endAt);
        RunFrames(1);
        EXPECT_EQ(c.lost, std::find(Sent().begin(), Sent().end(),
                                    "UImanager UIMANAGER_SetTextInfo \"msg_content_error\"") != Sent().end());
        EXPECT_THAT(Sent(), Contains("CatalogManager MEDIAMANAGER_VideoEnded"));
        // Compares two truths: the resume offer hears of a lost stream once when there is one, and
        // not exactly once otherwise.
        EXPECT_EQ(c.lost, Count("ResumeOffer MEDIAMANAGER_StreamLost") == 1);
        EXPECT_EQ(State(), EntityState::MEDIAMANAGER_Stopped);
        Play();
        EXPECT_EQ(media->ResumeSeekPosition(), c.lost ? c.endAt : 0);
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    }
}

TEST_F(MediaManagerTest, AStopNearTheEndOrWithoutIdIsNotRemembered) {
    // The first pair has an id but only 5 s left; the second has 40 s left but the id 0, under
    // which nothing is stored. Either condition alone is enough to drop the position.
    for (auto [id, stopAt] : {std::pair{42, 55000}, std::pair{0, 20000}}) {
        content->m_id = id;
        PlayToFirstFrame(60000);
        fake->position = stopAt;
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
        Play();
        EXPECT_EQ(media->ResumeSeekPosition(), 0) << id << " " << stopAt;
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
    }
}

TEST_F(MediaManagerTest, TheSwitchButtonTogglesTheControls) {
    InputTarget& target = engine.ActiveScene().CreateRoot("Switch").AddComponent<InputTarget>();
    target.m_type = ButtonId::Button_SwitchTransport;
    EntityDB::SendMessage("MediaManager", "", EntityMessage::UI_Click, MessageData(target));
    EXPECT_TRUE(media->TransportControlsVisible());
    // Another button's click reaches the manager too and must leave the controls as they are.
    target.m_type = ButtonId::Button_Home;
    EntityDB::SendMessage("MediaManager", "", EntityMessage::UI_Click, MessageData(target));
    EXPECT_TRUE(media->TransportControlsVisible());
}

// A film sound whose track never opens: enough to see whether the player asked for one.
class ClosedTrack : public Platform::AmbisonicTrack {
public:
    // The text returned is the reason the track did not open, so the film sound gets made but has
    // nothing to play.
    std::string Open(const std::string& url, int, bool) override { return "no track in " + url; }
    std::size_t Read(float*, std::size_t) override { return 0; }
    void Seek(int) override {}
    void Cancel() override {}
};
class NoOutput : public Platform::SoundOutput {
public:
    std::string Start(int, Pull) override { return "no output"; }
    int LatencyFrames() const override { return 0; }
};

TEST_F(MediaManagerTest, OnlyAFilmWhoseRecordSaysAmbixGetsOurSound) {
    // One direction with a single sample for each ear, just enough to construct the sound.
    const Platform::HrirSet one{48000, {{{1, 0, 0}, {1}, {1}}}};
    int made = 0;
    // The factory refers to the local count and filter set, so it may be called only while this
    // test's body runs.
    engine.SetFilmSoundFactory([&] {
        ++made;
        return std::make_unique<Platform::FilmSpatialSound>(std::make_unique<ClosedTrack>(),
                                                            std::make_unique<NoOutput>(), one);
    });
    for (const auto sound : {Platform::FilmSoundTrack::AsIs, Platform::FilmSoundTrack::Ambisonic}) {
        const bool ambisonic = sound == Platform::FilmSoundTrack::Ambisonic;
        SCOPED_TRACE(ambisonic ? "ambix" : "no audio");
        made = 0;
        content->m_soundTrack = sound;
        Play();
        EXPECT_EQ(made, ambisonic ? 1 : 0);
        // The player's own sound track is switched off when ours takes over, or both would be
        // heard together. A film with plain sound keeps its track.
        EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "SoundTrack off"), ambisonic ? 1 : 0);
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Stop);
        // The frame runs before the calls are cleared, so whatever the stop still causes is not
        // counted in the next row.
        RunFrames(1);
        fake->calls.clear();
    }
}

}  // namespace
}  // namespace Quenby::Testing
