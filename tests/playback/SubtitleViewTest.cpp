// The subtitle plate follows the player's cue while a film plays or is paused and subtitles are
// on; turned off (a stored setting), it stays hidden, also for the next scene's plate.

#include <gmock/gmock.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/StoredSettings.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "playback/SubtitleView.h"
#include "support/EngineFixture.h"
#include "support/FakeVideoBackend.h"

namespace Quenby::Testing {
namespace {

class SubtitleViewTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        InstallFakeVideo(engine, &fake);
        Build("Playback");
    }
    void Build(const std::string& name) {
        LoadScene(name, [&](Platform::Scene& scene) {
            player = &scene.CreateRoot("Player").AddComponent<Platform::VideoPlayer>();
            plate = &scene.CreateRoot("Plate");
            text = &plate->AddChild("Text").AddComponent<Platform::Text>();
            turnOff = &scene.CreateRoot("TurnOff");
            turnOn = &scene.CreateRoot("TurnOn");
            view = &scene.CreateRoot("Subtitles").AddComponent<SubtitleView>();
            view->m_player = player->GetHandle<Platform::VideoPlayer>();
            view->m_plate = plate->GetHandle();
            view->m_text = text->GetHandle<Platform::Text>();
            view->m_btnTurnOff = turnOff->GetHandle();
            view->m_btnTurnOn = turnOn->GetHandle();
        });
        RunFrames(1);
    }
    void StartFilm(bool withSubtitles = true) {
        ASSERT_EQ(player->Load("https://cdn/film.mp4"), "");
        fake->hasSubtitles = withSubtitles;
        fake->Open(60000);
        RunFrames(1);
        player->Play();
        RunFrames(1);
    }
    // After a frame with `cue` due: the text on the plate, "" when the plate is hidden. (The
    // player makes its backend at its first Load.)
    std::string Shown(const std::string& cue) {
        if (fake) fake->subtitleText = cue;
        RunFrames(1);
        return plate->ActiveSelf() ? text->text.Get() : std::string();
    }

    FakeVideoBackend* fake = nullptr;
    Platform::VideoPlayer* player = nullptr;
    Platform::SceneObject *plate = nullptr, *turnOff = nullptr, *turnOn = nullptr;
    Platform::Text* text = nullptr;
    SubtitleView* view = nullptr;
};

TEST_F(SubtitleViewTest, TheCueShowsWhilePlayingOrPausedAndLeavesBetweenCues) {
    EXPECT_EQ(Shown("Before the film"), "");
    ASSERT_EQ(player->Load("https://cdn/film.mp4"), "");
    EXPECT_EQ(Shown("While the film opens"), "");
    fake->Open(60000);
    RunFrames(1);
    player->Play();
    EXPECT_EQ(Shown("Buongiorno"), "Buongiorno");
    EXPECT_EQ(Shown(""), "");
    EXPECT_EQ(Shown("Two\nlines"), "Two\nlines");
    player->Pause();
    EXPECT_EQ(Shown("Paused"), "Paused");
    player->Stop();
    EXPECT_EQ(Shown("Stopped"), "");
}

TEST_F(SubtitleViewTest, TurnedOffTheyStayHiddenAndTheOtherButtonShows) {
    StartFilm();
    EXPECT_TRUE(turnOff->ActiveSelf());
    EXPECT_FALSE(turnOn->ActiveSelf());
    view->SetOn(false);
    EXPECT_EQ(Shown("Buongiorno"), "");
    EXPECT_FALSE(turnOff->ActiveSelf());
    EXPECT_TRUE(turnOn->ActiveSelf());
    EXPECT_EQ(engine.GetSettings().GetString(SubtitleView::kSetting), "off");

    // The choice holds for the next playback scene.
    Build("Playback again");
    StartFilm();
    EXPECT_FALSE(turnOff->ActiveSelf());
    EXPECT_TRUE(turnOn->ActiveSelf());
    EXPECT_EQ(Shown("Buongiorno"), "");
    view->SetOn(true);
    EXPECT_EQ(Shown("Buongiorno"), "Buongiorno");
}

// Neither button shows while no film is open or for a film without a subtitle track, whether
// subtitles are on or off.
TEST_F(SubtitleViewTest, NoButtonsForAFilmWithoutSubtitles) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Build(on ? "On" : "Off");
        view->SetOn(on);
        EXPECT_FALSE(turnOff->ActiveSelf());
        EXPECT_FALSE(turnOn->ActiveSelf());
        StartFilm(false);
        EXPECT_FALSE(turnOff->ActiveSelf());
        EXPECT_FALSE(turnOn->ActiveSelf());
        // The next film has some.
        StartFilm(true);
        EXPECT_EQ(turnOff->ActiveSelf(), on);
        EXPECT_EQ(turnOn->ActiveSelf(), !on);
    }
}

}  // namespace
}  // namespace Quenby::Testing
