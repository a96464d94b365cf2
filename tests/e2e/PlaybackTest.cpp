// Playback on libmpv end to end: the player scene's media manager plays the test films of the demo
// content, streamed from quenby-server over HTTPS or from the local cache, and is driven through
// its transport controls.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "catalog/ContentSelector.h"
#include "framework/EntityDB.h"
#include "input/InputManager.h"
#include "input/InputTarget.h"
#include "net/LocalCache.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/curl/CurlWebService.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/video/VideoPlayer.h"
#include "playback/MediaManager.h"
#include "playback/ResumeOffer.h"
#include "playback/ResumePositions.h"
#include "scenes/PlaybackSceneKit.h"
#include "scenes/SceneKit.h"
#include "state/GeneralData.h"
#include "support/ContentServerProcess.h"
#include "support/EntityFixture.h"
#include "support/LoopbackHttpsServer.h"

namespace Quenby::Testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

// What reaches the catalog manager and the UI manager.
class CatalogManager : public Probe {};
// Keeps each text sent with UIMANAGER_SetTextInfo, in order of arrival, so a test can look for an
// error notice by its key. The message still goes on to Probe afterwards, as it does for the other
// messages.
class UImanager : public Probe {
public:
    std::vector<std::string> texts;
    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override {
        if (msg == EntityMessage::UIMANAGER_SetTextInfo) texts.push_back(data.As<std::string>());
        Probe::DeliverMessage(msg, data, delay);
    }
};

// Also the name under which PlayFromCache asks for its film, whichever source file it has copied
// into place.
constexpr const char* kFilm = "halves-360.mp4";
constexpr const char* kTitle = "Halves";
// The resume test writes this number as the key "77" in resume.json, so the two must change
// together.
constexpr int kId = 77;

// Puts the player scene between two probes, one for the catalog manager and one for the UI
// manager. Tests start a film by message, run frames until an expected message has reached a
// probe, then look at the player, the screens and the files left in the data folder.
class Playback : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The reset comes before the GeneralData values below, so it cannot undo them; TearDown
        // repeats it because static values would otherwise outlast the test.
        ResetClassWideState();
        Deliveries().clear();
        GeneralData::buildModality = BuildModality::Oculus;
        GeneralData::useZephrin = true;
        // The closing slash is needed: LocalCopy appends the file name to this string directly.
        GeneralData::localDataPath = (Dir() / "data").string() + "/";
        std::filesystem::create_directories(Dir() / "data");
        Platform::MpvOptions video;
        video.caFile = ContentServerProcess::CaFile();
        video.stallTimeoutSeconds = 5;
        // The options are captured by value because the factory is still in use after this
        // function's local variable is gone.
        engine.SetVideoBackendFactory([video] { return std::make_unique<Platform::MpvVideoBackend>(video); });
        LoadScene("Player", [this](Platform::Scene& scene) {
            SceneKit::Foundation(scene);
            Platform::SceneObject& canvas = SceneKit::WorldCanvas(scene, "Canvas", {1600, 900}, 2, 800);
            m_catalog = &scene.CreateRoot("Catalog").AddComponent<CatalogManager>();
            m_ui = &scene.CreateRoot("UI").AddComponent<UImanager>();
            m_content = &scene.CreateRoot("Content").AddComponent<ContentSelector>();
            PlaybackSceneKit::Build(scene, canvas, PlaybackLayout::Headset);
        });
        // The new scene gets two frames before a test sends it the first message.
        RunFrames(2);
        m_player = engine.ActiveScene().Find(PlaybackSceneKit::kPlayer)->GetComponent<Platform::VideoPlayer>();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        ResetClassWideState();
    }

    // The content streamed from the server, or (offline) read from the cache.
    void PlayFromServer(const std::string& file) {
        std::filesystem::create_directories(Dir() / "store");
        // Started on the first call and reused by later ones in the same test, so the three rounds
        // of ABrokenStreamEndsWithTheErrorNotice share one server. Its store folder is made
        // beforehand.
        if (!m_server) m_server.emplace(Dir() / "store");
        GeneralData::isOnline = true;
        Play(m_server->Url() + "/media/test/", file);
    }
    void PlayFromCache(const std::string& sourceFile) {
        // Whatever the source file, the copy gets the local name of kFilm, so a damaged file
        // stands in for the good one. Overwriting lets a second round replace a copy that is still
        // there.
        std::filesystem::copy_file(ContentServerProcess::ContentDir() / "media" / "test" / sourceFile, LocalCopy(),
                                   std::filesystem::copy_options::overwrite_existing);
        GeneralData::isOnline = false;
        // The address names port 1 of this machine rather than the test server, so the film has to
        // come from the copy.
        Play("https://127.0.0.1:1/media/test/", kFilm);
    }
    void Play(const std::string& folder, const std::string& file) {
        // The scene's one content entry is filled anew for each play. Title and id stay the same
        // whatever the file, so a position remembered under id 77 applies to the next play too.
        m_content->Create(kTitle, ContentType::Video, ViewType::Mono360, folder, file, "", "");
        m_content->m_id = kId;
        EntityDB::SendMessage("MediaManager", "", EntityMessage::GENERIC_Play, MessageData(*m_content));
    }
    std::filesystem::path LocalCopy() const {
        return GeneralData::localDataPath + LocalCache::LocalVideoName(true, kTitle, kId, kFilm);
    }

    // Runs frames until `done` holds, at most `seconds` of virtual time; false when it never did.
    bool RunUntil(const std::function<bool()>& done, float seconds = 8) {
        // Counts 60 frames to the virtual second, so the default 8 s is at most 480 frames. The
        // condition is tested before each frame; one that already holds costs no frame.
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            if (done()) return true;
            RunFrames(1);
        }
        // Tested once more, since the last frame may be the one that fulfils the condition.
        return done();
    }
    // Looks through all deliveries since the list was last cleared. A test that plays twice must
    // clear it in between, or the first play's message would satisfy the wait for the second.
    bool Reached(EntityMessage msg) const {
        for (const Delivery& d : Deliveries())
            if (d.entity == "CatalogManager::Catalog" && d.msg == msg) return true;
        return false;
    }
    EntityState MediaState() const { return EntityDB::GetState("MediaManager", "", EntityState::_MEDIAMANAGER_State); }
    // Sends the click message straight to the receiver with the button's InputTarget, without
    // aiming at the button. A missing button ends this helper with a failure, but the calling test
    // carries on, as ASSERT macros only leave the function they stand in.
    void Click(const char* button, const char* receiver = "TransportControl") {
        Platform::SceneObject* object = engine.ActiveScene().FindAnywhere(button);
        ASSERT_NE(object, nullptr) << button;
        EntityDB::SendMessage(receiver, "", EntityMessage::UI_Click, MessageData(*object->GetComponent<InputTarget>()));
    }
    Platform::Texture2D* MonoTexture() const {
        auto* renderer =
            engine.ActiveScene().Find(PlaybackSceneKit::kMonoScreen)->GetComponent<Platform::MeshRenderer>();
        // A borrowed pointer taken out of the material's smart pointer; the caller checks it for
        // null and must not delete it.
        return renderer->material->mainTexture.Get().get();
    }

    // Empty until PlayFromServer is first called, so tests that play from the cache or from a
    // loopback server do not start this process.
    std::optional<ContentServerProcess> m_server;
    // This and the pointers below refer to components of the scene and are set in SetUp; the
    // fixture does not delete them.
    CatalogManager* m_catalog = nullptr;
    UImanager* m_ui = nullptr;
    ContentSelector* m_content = nullptr;
    Platform::VideoPlayer* m_player = nullptr;
};

// Each channel may be off by up to 39, which leaves room for the losses of video coding: 0xD0
// (208) accepts 169 to 247. Alpha is not compared.
bool Near(Platform::Color32 pixel, int r, int g, int b) {
    return std::abs(pixel.r - r) < 40 && std::abs(pixel.g - g) < 40 && std::abs(pixel.b - b) < 40;
}

TEST_F(Playback, AStreamedFilmStartsShowsItsColoursOnTheMonoSphereAndEnds) {
    PlayFromServer(kFilm);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoStarted); }));
    EXPECT_EQ(MediaState(), EntityState::MEDIAMANAGER_Playing);
    EXPECT_TRUE(engine.ActiveScene().Find(PlaybackSceneKit::kMonoScreen)->ActiveSelf());
    EXPECT_FALSE(engine.ActiveScene().Find(PlaybackSceneKit::kFlatScreen)->ActiveSelf());
    Platform::Texture2D* frame = MonoTexture();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), 512);
    // At a width of 512 the samples lie at x = 64 and x = 448, well away from the seam in the
    // middle. Red is expected on the left and blue on the right, so a mirrored picture fails.
    EXPECT_TRUE(Near(frame->GetPixel(frame->Width() / 8, frame->Height() / 2), 0xD0, 0x20, 0x20));
    EXPECT_TRUE(Near(frame->GetPixel(frame->Width() * 7 / 8, frame->Height() / 2), 0x20, 0x40, 0xD0));

    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }, 6));
    EXPECT_EQ(MediaState(), EntityState::MEDIAMANAGER_Stopped);
    EXPECT_FALSE(engine.ActiveScene().Find(PlaybackSceneKit::kMonoScreen)->ActiveSelf());
    EXPECT_EQ(m_player->State(), Platform::VideoState::NotReady);
}

TEST_F(Playback, TheTransportControlsPauseSeekAndStop) {
    PlayFromServer(kFilm);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoStarted); }));
    Click("btnTransportPause");
    // The pause gets one frame to take effect before the state is read.
    RunFrames(1);
    ASSERT_EQ(m_player->State(), Platform::VideoState::Paused);
    int paused = m_player->Position();
    // 30 frames are half a second. A film still running would move on by about 500 ms, ten times
    // the tolerance of 50.
    RunFrames(30);
    EXPECT_NEAR(m_player->Position(), paused, 50);

    // A click two thirds along the timeline seeks to two thirds of the film.
    Platform::Vec3 start = engine.ActiveScene().FindAnywhere("TimelineStart")->GetTransform().Position();
    Platform::Vec3 end = engine.ActiveScene().FindAnywhere("TimelineEnd")->GetTransform().Position();
    // The message sent by Click does not aim, so the ray has to be set before it. With the origin
    // at zero, the direction to a point is simply its normalized position. The 2.0f matters: 2 / 3
    // in integers would be 0, the start of the timeline.
    InputManager::m_rayOrigin = {0, 0, 0};
    InputManager::m_rayDirection = (start + (end - start) * (2.0f / 3)).Normalized();
    Click("btnTransportTimeline");
    Click("btnTransportPlay");
    // Two thirds of the 3 s film is 2000 ms, less 100 ms of tolerance. The film was paused just
    // after its start, so one second of plain playing would not get this far without the seek.
    ASSERT_TRUE(RunUntil([&] { return m_player->Position() >= 1900; }, 1));
    EXPECT_EQ(m_player->State(), Platform::VideoState::Playing);

    Click("btnTransportHome");
    // No frame runs between the click and this check: the stop must be complete, message included,
    // when Click returns.
    EXPECT_TRUE(Reached(EntityMessage::MEDIAMANAGER_VideoEnded));
    EXPECT_EQ(MediaState(), EntityState::MEDIAMANAGER_Stopped);
}

TEST_F(Playback, AFilmFromTheCachePlaysToItsEndAndIsKept) {
    PlayFromCache(kFilm);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }));
    EXPECT_TRUE(Reached(EntityMessage::MEDIAMANAGER_VideoStarted));
    EXPECT_TRUE(std::filesystem::exists(LocalCopy()));
    // Stricter than looking for one notice: any text at all sent to the UI manager during the play
    // fails the test.
    EXPECT_TRUE(m_ui->texts.empty());
}

// A local copy that cannot be opened, or that ends well before its duration, is deleted.
TEST_F(Playback, ABrokenCopyInTheCacheIsDeleted) {
    for (const char* broken : {"truncated.mp4", "cut-short.mp4"}) {
        SCOPED_TRACE(broken);
        // Without this, the second round would find the first round's VideoEnded and stop waiting
        // at once.
        Deliveries().clear();
        PlayFromCache(broken);
        ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }));
        // PlayFromCache has just put the file there, so its absence shows that this play removed
        // it.
        EXPECT_FALSE(std::filesystem::exists(LocalCopy()));
        EXPECT_EQ(MediaState(), EntityState::MEDIAMANAGER_Stopped);
    }
}

// A version the film no longer has is refused (412) rather than joined to the new file's bytes.
TEST_F(Playback, ABrokenStreamEndsWithTheErrorNotice) {
    // The name is appended to the folder's address as it stands, so the third entry becomes a
    // request with a query.
    for (const char* broken : {"truncated.mp4", "missing.mp4", "halves-360.mp4?v=an-old-version"}) {
        SCOPED_TRACE(broken);
        Deliveries().clear();
        // Cleared for each round, or the notice of the first broken film would pass for that of
        // the next.
        m_ui->texts.clear();
        PlayFromServer(broken);
        ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }));
        EXPECT_FALSE(Reached(EntityMessage::MEDIAMANAGER_VideoStarted));
        EXPECT_THAT(m_ui->texts, Contains("msg_content_error"));
        EXPECT_EQ(MediaState(), EntityState::MEDIAMANAGER_Stopped);
    }
}

// A stream whose bytes end halfway (as when the server goes away mid-film) plays what came, then
// ends with the error notice rather than as a film that reached its end.
TEST_F(Playback, AStreamThatEndsWellBeforeItsDurationEndsWithTheErrorNotice) {
    PlayFromServer("cut-short.mp4");
    // Unlike the streams in the test above, this one must start before it fails.
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoStarted); }));
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }));
    EXPECT_THAT(m_ui->texts, Contains("msg_content_error"));
    EXPECT_EQ(MediaState(), EntityState::MEDIAMANAGER_Stopped);
}

// A stop more than 10 s before the end would be remembered; the 3 s film ends, which forgets any
// remembered position, and the next play starts from it.
TEST_F(Playback, APositionRememberedForTheContentIsWhereTheNextPlayStarts) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the play. The key is kId as text, the value a position in milliseconds.
    std::ofstream(Dir() / "data" / "resume.json") << R"({"77": 2000})";
    PlayFromServer(kFilm);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoStarted); }));
    // The position may still read 0 when the start is announced, so the test waits for the first
    // real one. Had the film begun at its front, that would be far below 1900.
    ASSERT_TRUE(RunUntil([&] { return m_player->Position() > 0; }, 1));
    EXPECT_GE(m_player->Position(), 1900);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }, 3));
    std::ifstream resume(Dir() / "data" / "resume.json");
    // The entry is gone but the file stays, holding an empty object.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(resume), {}), "{}");
}

// A server in the test process that breaks the film off halfway (the connection closes), then is
// away (every request fails) until the test brings it back, serving the film whole.
class LostStream : public Playback {
protected:
    // Must equal the folder given to Play followed by kFilm, or the routes below would not match
    // the request.
    static constexpr const char* kFilmPath = "/media/test/halves-360.mp4";

    void SetUp() override {
        Playback::SetUp();
        std::ifstream in(ContentServerProcess::ContentDir() / "media" / "test" / kFilm, std::ios::binary);
        // The whole film is held in memory, read in binary mode, so that the loopback server can
        // send it complete or break it off.
        m_film.assign(std::istreambuf_iterator<char>(in), {});
        m_loop = std::make_unique<LoopbackHttpsServer>();
        m_web = std::make_unique<Platform::CurlWebService>(engine, Platform::CurlWebOptions{m_loop->CaFile().string()});
        Platform::MpvOptions video;
        video.caFile = m_loop->CaFile().string();
        video.stallTimeoutSeconds = 5;
        // Replaces the factory set by the base class, because the loopback server's certificate
        // has to be checked against its own CA file.
        engine.SetVideoBackendFactory([video] { return std::make_unique<Platform::MpvVideoBackend>(video); });
        GeneralData::serverUrl = m_loop->Url();
        // As the real catalog does, a play asked of the catalog goes to the media manager.
        m_catalog->onMessage = [](Probe&, EntityMessage msg, const MessageData& data) {
            // Without this the play would stop at the probe, and going on from the offer would
            // start nothing.
            if (msg == EntityMessage::GENERIC_Play) EntityDB::SendMessage("MediaManager", "", msg, data);
        };
    }
    void StopBackgroundServices() override {
        // The web client goes before the server it talks to.
        m_web.reset();
        m_loop.reset();
    }

    void Away() {
        m_loop->Route(kFilmPath, LoopbackReply::Status(503, "away"));
        m_loop->Route("/", LoopbackReply::Status(503, "away"));
    }
    void Back() {
        m_loop->Route(kFilmPath, LoopbackReply::Bytes(m_film, "video/mp4"));
        m_loop->Route("/", LoopbackReply::Bytes("Quenby content server", "text/plain"));
    }
    // Counts from the start of the server, not from the last change of routes.
    std::size_t Asked(const std::string& path) const {
        std::size_t count = 0;
        for (const LoopbackRequest& r : m_loop->Requests()) count += r.path == path;
        return count;
    }
    // Looked up afresh on each call and dereferenced unchecked, so the scene must contain the
    // "ResumeOffer" object.
    ResumeOffer& Offer() const { return *engine.ActiveScene().Find("ResumeOffer")->GetComponent<ResumeOffer>(); }

    std::string m_film;
    std::unique_ptr<LoopbackHttpsServer> m_loop;
    std::unique_ptr<Platform::CurlWebService> m_web;
};

TEST_F(LostStream, OnceTheServerIsBackItOffersToGoOnAndGoesOnWhereTheStreamBrokeOff) {
    Away();
    // The one-time reply serves the first film request, cut off mid-body; later requests fall back
    // to the 503 set by Away.
    m_loop->RouteOnce(kFilmPath, LoopbackReply::Bytes(m_film, "video/mp4").ResetMidBody());
    GeneralData::isOnline = true;
    Play(m_loop->Url("/media/test/"), kFilm);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoStarted); }));
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }, 20));
    EXPECT_THAT(m_ui->texts, Contains("msg_content_error"));
    // A new object on the same folder reads what was saved there, independent of what the scene
    // holds.
    const std::int32_t kept = ResumePositions(Dir() / "data").Find(kId);
    // The break falls somewhere inside the 3000 ms film; the wide bounds rule out its beginning
    // and its end without relying on an exact spot.
    EXPECT_GT(kept, 300);
    EXPECT_LT(kept, 2700);

    // Away, the server is asked again and nothing is offered.
    ASSERT_TRUE(RunUntil([&] { return Asked("/") >= 1; }, 30));
    EXPECT_FALSE(Offer().Shown());

    Back();
    ASSERT_TRUE(RunUntil([&] { return Offer().Shown(); }, 60));
    // The first play's VideoStarted and VideoEnded are dropped here, so the waits below can only
    // be met by the second play.
    Deliveries().clear();
    Click("btnResumeGoOn", "ResumeOffer");
    // Checked without running a frame: the offer must hide while handling the click itself.
    EXPECT_FALSE(Offer().Shown());
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoStarted); }));
    ASSERT_TRUE(RunUntil([&] { return m_player->Position() > 0; }, 1));
    // Allows the film to resume up to 100 ms before the kept position, the same margin as in the
    // resume test above.
    EXPECT_GE(m_player->Position(), kept - 100);
    ASSERT_TRUE(RunUntil([&] { return Reached(EntityMessage::MEDIAMANAGER_VideoEnded); }, 6));
    EXPECT_EQ(ResumePositions(Dir() / "data").Find(kId), 0) << "played to its end, the position is forgotten";
}

}  // namespace
}  // namespace Quenby::Testing
