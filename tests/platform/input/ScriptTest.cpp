/*
 * Checks input scripts from their text to their effect on the engine. The parser tests look at the
 * sorted commands or at the error thrown for a bad line. The player tests hand a parsed script to
 * a player that the engine calls as its input sampler, then step frames of known length and read
 * the engine's input state, the quit request and the player's own end state. Because time advances
 * only through the frames a test runs, each expectation can name the exact frame in which a
 * command acts.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/ScriptPlayer.h"
#include "platform/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/FakeVideoBackend.h"

namespace Quenby::Platform {
namespace {

using Testing::EngineFixture;
using Testing::FakeVideoBackend;
using ::testing::HasSubstr;
using Testing::InstallFakeVideo;

TEST(ScriptParseTest, EveryCommandOfTheFormat) {
    Script script = Script::Parse(R"(# a demo
at 1.5 tap "Content 3 - Night Train"
at 2.0 key back   # comment after a command
at 3.0 look -75 10
at 3.0 gaze "Pages \"Live\""
at 3.0 touch 540 960 began

at 3.1 drag 100 0 0.3
at 4.0 pinch 200 400 0.5
at 5.0 type "verona mare"
at 6.0 gyro 0 0 0 1
at 7.0 screenshot catalog
at 0.5 quit
)");
    const auto& c = script.Commands();
    // The twelfth and thirteenth lines of text are not commands: the comment line and the blank
    // line yield nothing, which leaves 11.
    ASSERT_EQ(c.size(), 11u);
    // Commands with equal times keep their written order: look, gaze and touch all stand at 3.0
    // and come out as c[3], c[4] and c[5].
    EXPECT_EQ(c[0].kind, ScriptCommandKind::Quit);  // sorted by time
    EXPECT_EQ(c[1].text, "Content 3 - Night Train");
    EXPECT_EQ(c[1].line, 2);
    EXPECT_EQ(c[3].numbers, (std::vector<float>{-75, 10}));
    EXPECT_EQ(c[4].text, "Pages \"Live\"");
    EXPECT_EQ(c[5].phase, TouchPhase::Began);
    EXPECT_EQ(c[6].numbers, (std::vector<float>{100, 0, 0.3f}));
    // The screenshot's name needs no quotes and is stored in the same text field as quoted names.
    EXPECT_EQ(c[10].text, "catalog");
}

TEST(ScriptParseTest, WaitsTakeTheirConditionANameAndATimeOut) {
    struct Case {
        const char* line;
        WaitFor waitFor;
        const char* name;
        std::vector<float> timeout;
        const char* reads;
    };
    // A wait without a time-out leaves the numbers empty, which differs from an explicit 0. A film
    // wait takes no name, so its number follows the condition directly.
    const Case cases[] = {
        {"at 1 wait shown \"btnPlay\"", WaitFor::Shown, "btnPlay", {}, "\"btnPlay\" shown"},
        {"at 1 wait hidden \"panelVote\" 5", WaitFor::Hidden, "panelVote", {5}, "\"panelVote\" hidden"},
        {"at 1 wait scene \"Phone\" 0", WaitFor::Scene, "Phone", {0}, "the scene \"Phone\" loaded"},
        {"at 1 wait film 120", WaitFor::Film, "", {120}, "the first frame of a film"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Script script = Script::Parse(c.line);
        ASSERT_EQ(script.Commands().size(), 1u);
        const ScriptCommand& command = script.Commands()[0];
        EXPECT_EQ(command.kind, ScriptCommandKind::Wait);
        EXPECT_EQ(command.waitFor, c.waitFor);
        EXPECT_EQ(command.text, c.name);
        EXPECT_EQ(command.numbers, c.timeout);
        // This wording ends up in the message of a wait that times out, so changing it changes
        // that message too.
        EXPECT_EQ(Describe(command.waitFor, command.text), c.reads);
    }
}

TEST(ScriptParseTest, MalformedLinesAreErrorsWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Blank lines count towards the line number, as the second case shows with demo:2. Several
    // entries give only the start of a longer message, which is why the check below looks for a
    // substring.
    const Case cases[] = {
        {"tap \"x\"", "demo:1: a command starts with \"at SECONDS\""},
        {"\nat soon quit", "demo:2: the time must be a number"},
        {"at 1 jump", "demo:1: unknown command \"jump\""},
        {"at 1 look 10", "demo:1: \"look\" takes 2 argument(s), found 1"},
        {"at 1 tap Button", "demo:1: the object name must be in double quotes"},
        {"at 1 key home", "demo:1: unknown key \"home\""},
        {"at 1 touch 1 2 pressed", "demo:1: unknown touch phase \"pressed\""},
        {"at 1 type \"open", "demo:1: unterminated quoted text"},
        {"at -1 quit", "demo:1: the time must not be negative"},
        {"at 1 drag 1 1 -2", "demo:1: the duration must not be negative"},
        {"at 1", "demo:1: expected \"at SECONDS COMMAND ...\""},
        {"at 1 controller", "demo:1: \"controller\" takes connect, disconnect"},
        {"at 1 controller press", "demo:1: \"controller\" takes connect, disconnect"},
        {"at 1 controller aim 10", "demo:1: \"controller\" takes connect"},
        {"at 1 controller aim btnNextPage",
         "demo:1: \"controller\" takes connect, disconnect, aim YAW PITCH, aim \"NAME\""},
        {"at 1 controller aim \"btnNextPage\" 3", "demo:1: each argument must be a number, not \"btnNextPage\""},
        {"at 1 controller trigger hard", "demo:1: \"controller trigger\" takes down or up"},
        {"at 1 controller swipe", "demo:1: \"controller swipe\" takes left or right"},
        {"at 1 controller back -1", "demo:1: the duration must not be negative"},
        {"at 1 controller connect now", "demo:1: \"controller\" takes connect"},
        {"at 1 wait", "demo:1: \"wait\" takes shown \"NAME\""},
        {"at 1 wait ready", "demo:1: \"wait\" takes shown \"NAME\""},
        {"at 1 wait shown btnPlay", "demo:1: \"wait shown\" takes a name in double quotes"},
        {"at 1 wait scene", "demo:1: \"wait scene\" takes a name in double quotes"},
        {"at 1 wait film soon", "demo:1: the time-out must be a number"},
        {"at 1 wait film -5", "demo:1: the time-out must not be negative"},
        {"at 1 wait hidden \"a\" 5 6", "demo:1: \"wait\" takes shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Script::Parse(c.text, "demo");
            // This records a failure without leaving the loop, so the remaining lines are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

class ScriptPlayerTest : public EngineFixture {
protected:
    // Parses the text, installs the player as the input sampler and only then loads the scene, so
    // the script is in place before the first frame runs. The sampler looks up the player member
    // at each call, which lets a test call this again to replace the script.
    void Play(
        const char* text, std::function<void(Scene&)> builder = [](Scene&) {}) {
        player = std::make_unique<ScriptPlayer>(Script::Parse(text));
        engine.SetInputSampler([this](Engine& e) { player->Sample(e); });
        LoadScene("s", std::move(builder));
    }
    std::unique_ptr<ScriptPlayer> player;
};

TEST_F(ScriptPlayerTest, CommandsFireInTheFrameTheirTimeIsReached) {
    // At 60 fps the commands fall on frames 3, 6 and 12: 0.05 * 60 = 3, 0.1 * 60 = 6 and 0.2 * 60
    // = 12. The RunFrames calls below add up to one frame before each and then the frame itself.
    Play("at 0.05 key back\nat 0.1 touch 10 20 began\nat 0.1 gyro 0 0 0 2\nat 0.2 quit");
    RunFrames(2);  // t = 1/60, 2/60
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
    RunFrames(1);  // t = 0.05
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
    RunFrames(1);
    EXPECT_FALSE(engine.GetInput().BackKeyDown());  // down for one frame only
    RunFrames(2);                                   // t = 0.1
    ASSERT_EQ(engine.GetInput().TouchCount(), 1);
    EXPECT_EQ(engine.GetInput().GetTouch(0).position, (Vec2{10, 20}));
    // A scripted touch also presses pointer button 0, so code that reads only the pointer sees it.
    EXPECT_TRUE(engine.GetInput().PointerButtonDown(0));
    engine.GetInput().SetGyroscopeEnabled(true);
    // The script gives 0 0 0 2, a quaternion of length 2, so w becomes 2 / 2 = 1.
    EXPECT_FLOAT_EQ(engine.GetInput().GyroscopeAttitude().w, 1);  // normalised
    RunFrames(5);
    EXPECT_FALSE(engine.QuitRequested());
    RunFrames(1);  // t = 0.2
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(ScriptPlayerTest, ADragMovesOneFingerOverItsDuration) {
    Play("at 0 drag 60 0 0.1");  // 6 frames at 60 fps
    std::vector<TouchPhase> phases;
    std::vector<float> xs;
    // Eight frames are one more than the gesture needs, so a finger that stays down too long gives
    // a wrong count instead of an endless loop.
    for (int i = 0; i < 8; ++i) {
        RunFrames(1);
        if (engine.GetInput().TouchCount() == 0) break;
        phases.push_back(engine.GetInput().GetTouch(0).phase);
        xs.push_back(engine.GetInput().GetTouch(0).position.x);
    }
    // The finger appears in its first frame and then moves for 6 more, the last of which carries
    // the end: 1 + 6 = 7.
    ASSERT_EQ(phases.size(), 7u);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_EQ(phases[3], TouchPhase::Moved);
    EXPECT_EQ(phases.back(), TouchPhase::Ended);
    EXPECT_FLOAT_EQ(xs.front(), 540);  // the screen's centre on the phone profile
    EXPECT_NEAR(xs.back(), 600, 1e-3f);
    // The fourth sample is 3 of 6 steps along, so x is 540 + 60 * 3 / 6 = 570.
    EXPECT_NEAR(xs[3], 570, 1e-2f);
}

// Frames that land near a gesture's end, just inside or just outside the time tolerance: the
// finger ends once, stays up afterwards, and releases the pointer.
TEST_F(ScriptPlayerTest, AGestureNearItsEndLiftsItsFingerExactlyOnce) {
    struct Case {
        const char* script;
        // The first frame falls 0.00007 s short of 0.3 s, the second 0.0005 s short of 10 s. The
        // end may therefore come in that frame or in the next one, and the checks accept both.
        float nearEnd;  // elapsed time of a frame just short of the duration
    } cases[] = {{"at 0 drag 60 0 0.3", 0.29993f}, {"at 0 drag 60 0 10", 9.9995f}};
    for (const auto& c : cases) {
        Play(c.script);
        RunFrames(1, 0.1f);  // the drag begins
        std::vector<std::string> phases;
        for (float dt : {c.nearEnd, 1.0f / 60, 1.0f / 60}) {
            RunFrames(1, dt);
            const Input& input = engine.GetInput();
            phases.emplace_back(input.TouchCount() ? ToString(input.GetTouch(0).phase) : "none");
        }
        // Drops what came before the first "ended". From "moved", "ended", "none" there remain two
        // entries, one of them "none", which is size minus one. A second "ended" would break that
        // equality.
        phases.erase(phases.begin(), std::find(phases.begin(), phases.end(), "ended"));
        // Must stop here when nothing is left, since the count below assumes that the list starts
        // with "ended".
        ASSERT_FALSE(phases.empty()) << c.script << ": the finger never ended";
        EXPECT_EQ(std::count(phases.begin(), phases.end(), "none"), static_cast<long>(phases.size()) - 1) << c.script;
        // A finger that is gone but leaves the button held would look like an endless press to the
        // next gesture.
        EXPECT_FALSE(engine.GetInput().PointerButton(0)) << c.script;
        EXPECT_TRUE(player->Finished()) << c.script;
    }
}

TEST_F(ScriptPlayerTest, APinchSpreadsTwoFingersAroundTheCentre) {
    Play("at 0 pinch 200 400 0.1");
    RunFrames(1);
    ASSERT_EQ(engine.GetInput().TouchCount(), 2);
    auto distance = [&] {
        return (engine.GetInput().GetTouch(1).position - engine.GetInput().GetTouch(0).position).Length();
    };
    EXPECT_NEAR(distance(), 200, 1e-3f);
    // 0.1 s is 6 frames after the first, so this is the frame in which the fingers lift. They
    // still report their final positions there, 400 apart.
    RunFrames(6);
    EXPECT_NEAR(distance(), 400, 1e-3f);
    EXPECT_EQ(engine.GetInput().GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(ScriptPlayerTest, ACommandThatCannotActLogsOneLineAndTheScriptGoesOn) {
    Play("at 0 tap \"Nothing\"\nat 0 key back");
    // Only gaze gets an action, so the tap has none to call and must be reported, even though the
    // player does have an action for another kind.
    player->SetAction(ScriptCommandKind::Gaze, [](Engine&, const ScriptCommand&) {});
    ::testing::internal::CaptureStdout();
    RunFrames(1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "script line 1: tap did nothing: this runtime cannot carry it out\n");
    // The key stands at the same time as the failed tap and still goes down in that frame.
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
}

TEST_F(ScriptPlayerTest, LookSetsTheHeadPose) {
    Play("at 0 look 90 0\nat 0.05 look 0 30");
    RunFrames(1);
    // A yaw of 90 turns the forward vector onto +x, so positive yaw is to the right.
    Vec3 f = engine.GetInput().HeadRotation() * Vec3::Forward();
    EXPECT_NEAR(f.x, 1, 1e-4f);
    // Two more frames reach 3 / 60 = 0.05 s, when the second look applies. Its pitch of 30 gives y
    // = sin 30 = 0.5.
    RunFrames(2);
    f = engine.GetInput().HeadRotation() * Vec3::Forward();
    EXPECT_NEAR(f.y, 0.5f, 1e-4f);  // pitch up is positive
}

// The hand controller frame by frame (frames of 0.25 s): connect, aim, trigger, a flick of the
// stick that lasts one frame, B held for the time given, and a disconnect that lets go of all.
TEST_F(ScriptPlayerTest, TheControllerIsHeldAsTheScriptSays) {
    Play(
        "at 0.25 controller connect\n"
        "at 0.25 controller aim 90 0\n"
        "at 0.5 controller trigger down\n"
        "at 0.5 controller swipe left\n"
        "at 0.75 controller back 0.5\n"
        "at 1.75 controller back\n"
        "at 2 controller disconnect\n");
    struct Frame {
        bool connected, trigger;
        float stick;
        bool back;
    };
    // The trigger has no "up" in the script and stays down until the disconnect. B pressed at 0.75
    // for 0.5 s is down at 0.75 and 1.0 and up at 1.25. The press at 1.75 would last until 3.25,
    // but the disconnect at 2.0 cuts it short.
    const Frame frames[] = {
        {true, false, 0, false},   // 0.25: connected, aimed
        {true, true, -1, false},   // 0.5: trigger and flick
        {true, true, 0, true},     // 0.75: the flick is over; B held 0.5 s
        {true, true, 0, true},     // 1.0
        {true, true, 0, false},    // 1.25: released
        {true, true, 0, false},    // 1.5
        {true, true, 0, true},     // 1.75: B held 1.5 s (the default)
        {false, false, 0, false},  // 2.0: unplugged, all let go
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        // The first frame already ends at 0.25 s, so entry i describes time 0.25 * (i + 1).
        // Quarters are exact in binary, so no rounding shifts a command into a neighbouring frame.
        RunFrames(1, 0.25f);
        SCOPED_TRACE("frame " + std::to_string(i));
        const GameController& c = engine.GetInput().Controller();
        EXPECT_EQ(c.connected, frames[i].connected);
        EXPECT_EQ(c.trigger, frames[i].trigger);
        EXPECT_EQ(c.leftStick.x, frames[i].stick);
        EXPECT_EQ(c.back, frames[i].back);
    }
    const Vec3 aim = engine.GetInput().Controller().aim * Vec3::Forward();
    EXPECT_NEAR(aim.x, 0, 1e-4f);  // the disconnect reset the aim too
    EXPECT_TRUE(player->Finished());
}

// A wait holds the commands after it until its condition comes, and they keep their distance to
// it: the back key 0.05 s (3 frames) after "Target" was shown, however long that took.
TEST_F(ScriptPlayerTest, AWaitHoldsTheScriptUntilItsConditionComes) {
    SceneObject* target = nullptr;
    Play("at 0 wait shown \"Target\"\nat 0.05 key back\nat 0.1 wait hidden \"Target\"\nat 0.1 quit", [&](Scene& scene) {
        target = &scene.CreateRoot("Target");
        // The object starts inactive, otherwise the first wait would be met at once and hold
        // nothing.
        target->SetActive(false);
    });
    // 30 frames are 0.5 s, well past every time in the script. If the wait did not stop the
    // script's clock, the key and the quit would have come by now.
    RunFrames(30);
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
    EXPECT_FALSE(player->Finished());
    target->SetActive(true);
    std::vector<bool> back;
    for (int i = 0; i < 4; ++i) {
        RunFrames(1);
        back.push_back(engine.GetInput().BackKeyDown());
    }
    // The first of the four frames meets the wait and the key follows 3 frames later, in the
    // fourth.
    EXPECT_EQ(back, (std::vector<bool>{false, false, false, true}));
    // The second wait is due 0.05 s after the key, or 3 frames, so 10 frames reach it and show it
    // holding the quit.
    RunFrames(10);
    EXPECT_FALSE(engine.QuitRequested());  // "Target" is still shown
    target->SetActive(false);
    // The quit has the same time as the wait before it, so it acts in the very frame that finds
    // the object hidden.
    RunFrames(1);
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_TRUE(player->Finished());
    EXPECT_EQ(player->Failure(), "");
}

// The condition that is already true lets the script go on in the same frame.
TEST_F(ScriptPlayerTest, AWaitForWhatIsAlreadyThereCostsNoTime) {
    // "s" is the name under which Play loads its scene, so the condition holds from the first
    // frame.
    Play("at 0 wait scene \"s\"\nat 0 key back");
    RunFrames(1);
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
}

TEST_F(ScriptPlayerTest, AFilmsFirstFrameEndsAWaitForTheFilm) {
    FakeVideoBackend* fake = nullptr;
    // The fake must be installed before the scene creates its player and loads a film, so that the
    // film uses it. The test then drives the film through this pointer.
    InstallFakeVideo(engine, &fake);
    VideoPlayer* video = nullptr;
    Play("at 0 wait film\nat 0 quit",
         [&](Scene& scene) { video = &scene.CreateRoot("player").AddComponent<VideoPlayer>(); });
    ASSERT_EQ(video->Load("https://h/f.mp4"), "");
    fake->Open(10000);
    RunFrames(2);
    video->Play();
    RunFrames(2);
    // Opening the film and playing it are not enough to meet the wait. Only the picture shown next
    // does that.
    EXPECT_FALSE(engine.QuitRequested());  // playing, but no frame yet
    fake->ShowFrame();
    RunFrames(2);
    EXPECT_TRUE(engine.QuitRequested());
}

// A wait that times out names what never came, ends the script and quits the run.
TEST_F(ScriptPlayerTest, AWaitThatTimesOutFailsTheScriptAndQuits) {
    Play("\nat 0 wait shown \"btnPlay\" 0\nat 0 key back");
    ::testing::internal::CaptureStdout();
    RunFrames(1);
    std::string out = ::testing::internal::GetCapturedStdout();
    const std::string failure = "script line 2: waited 0 s for \"btnPlay\" shown, which never came";
    EXPECT_EQ(out, failure + "\n");
    // The player keeps the logged text without its line break, so a caller can tell a failed
    // script from one that ran to its end, whose failure text is empty.
    EXPECT_EQ(player->Failure(), failure);
    EXPECT_TRUE(engine.QuitRequested());
    // The key was due at the same time as the wait, but a failed wait drops the commands after it.
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
    EXPECT_TRUE(player->Finished());
}

}  // namespace
}  // namespace Quenby::Platform
