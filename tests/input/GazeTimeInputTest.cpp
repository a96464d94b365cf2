// Gaze and dwell frame by frame (0.125 s frames): 0.5 s of rest on a target, then the fill grows
// over 1 s, then one click; looking away resets at once; a new target restarts the dwell; the
// reticle's distance and visibility.

#include <gmock/gmock.h>

#include "input/GazeTimeInput.h"
#include "platform/physics/BoxCollider.h"
#include "support/CaseName.h"
#include "support/PointerSceneFixture.h"

namespace Quenby {
namespace {

using Testing::PointerSceneFixture;
using Aim = PointerSceneFixture::Aim;

class GazeFixture : public PointerSceneFixture {
protected:
    void SetUp() override {
        PointerSceneFixture::SetUp();
        Platform::Scene& scene = engine.ActiveScene();
        camera = &scene.CreateRoot("Camera");
        reticle = &scene.CreateRoot("Reticle");
        Platform::SceneObject& timer = reticle->AddChild("Timer");
        fill = &timer.AddComponent<Platform::Image>();
        gaze = &manager->Object().AddChild("Gaze").AddComponent<GazeTimeInput>();
        gaze->m_mainCamera = camera->GetHandle();
        gaze->m_cnvReticle = reticle->GetHandle();
        gaze->m_VRreticleTimer = timer.GetHandle();
        RunFrames(1, kFrame);
        EntityDB::SendMessage("GazeTimeInput", "Gaze", EntityMessage::GENERIC_Activate);
    }
    void Look(Aim aim) { camera->GetTransform().SetRotation(Platform::Quat::LookRotation(Direction(aim))); }

    Platform::SceneObject* camera = nullptr;
    Platform::SceneObject* reticle = nullptr;
    Platform::Image* fill = nullptr;
    GazeTimeInput* gaze = nullptr;
};

// One frame: where the head looks; then the fill of the progress image and whether it clicked.
struct DwellFrame {
    Aim look;
    float fill;
    bool click;
};
struct DwellCase {
    const char* name;
    std::vector<DwellFrame> frames;
};
void PrintTo(const DwellCase& c, std::ostream* out) { *out << c.name; }

// Frames 1-5: the rest (the timer reaches 0.5, then restarts); 6-13: the fill in eighths; 14: the
// click; then no second click.
std::vector<DwellFrame> HeldOn(Aim aim) {
    std::vector<DwellFrame> frames(5, {aim, 0, false});
    for (int i = 1; i <= 8; ++i) frames.push_back({aim, i / 8.0f, false});
    frames.push_back({aim, 0, true});
    for (int i = 0; i < 12; ++i) frames.push_back({aim, 0, false});
    return frames;
}
std::vector<DwellFrame> Then(std::vector<DwellFrame> first, std::vector<DwellFrame> second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const DwellCase kDwells[] = {
    {"HeldOnATarget", HeldOn(Aim::Left)},
    {"LookingAwayWhileFillingResetsAtOnce", Then({{Aim::Left, 0, false},
                                                  {Aim::Left, 0, false},
                                                  {Aim::Left, 0, false},
                                                  {Aim::Left, 0, false},
                                                  {Aim::Left, 0, false},
                                                  {Aim::Left, 0.125f, false},
                                                  {Aim::Left, 0.25f, false}},
                                                 std::vector<DwellFrame>(20, {Aim::Away, 0, false}))},
    {"AnotherTargetRestartsTheDwell", Then({{Aim::Left, 0, false},
                                            {Aim::Left, 0, false},
                                            {Aim::Left, 0, false},
                                            {Aim::Left, 0, false},
                                            {Aim::Left, 0, false},
                                            {Aim::Left, 0.125f, false},
                                            {Aim::Left, 0.25f, false}},
                                           HeldOn(Aim::Right))},
    {"LookingBackClicksAgain", Then(Then(HeldOn(Aim::Left), {{Aim::Away, 0, false}}), HeldOn(Aim::Left))},
};

class DwellFrames : public GazeFixture, public ::testing::WithParamInterface<DwellCase> {};

TEST_P(DwellFrames, FillAndClick) {
    int index = 0;
    for (const DwellFrame& f : GetParam().frames) {
        Look(f.look);
        RunFrames(1, kFrame);
        SCOPED_TRACE("frame " + std::to_string(++index));
        EXPECT_FLOAT_EQ(fill->fillAmount, f.fill);
        EXPECT_EQ(InputManager::m_touchDown, f.click);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DwellFrames, ::testing::ValuesIn(kDwells), Testing::CaseName());

// Clicks over `frames` frames of gaze held on `aim`.
class StillGaze : public GazeFixture {
protected:
    int ClicksOver(int frames, Aim aim) {
        int clicks = 0;
        for (int i = 0; i < frames; ++i) {
            Look(aim);
            RunFrames(1, kFrame);
            clicks += InputManager::m_touchDown ? 1 : 0;
        }
        return clicks;
    }
};

TEST_F(StillGaze, ATargetAppearingUnderAStillGazeWaitsForTheGazeToMove) {
    left->SetActive(false);
    Look(Aim::Left);
    // The flavour starts (its device activates) with the head already turned there.
    EntityDB::SendMessage("GazeTimeInput", "Gaze", EntityMessage::GENERIC_Deactivate);
    EntityDB::SendMessage("GazeTimeInput", "Gaze", EntityMessage::GENERIC_Activate);
    EXPECT_EQ(ClicksOver(4, Aim::Left), 0);
    left->SetActive(true);
    EXPECT_EQ(ClicksOver(30, Aim::Left), 0) << "the room appeared under the gaze";
    EXPECT_EQ(ClicksOver(1, Aim::Away), 0);
    EXPECT_EQ(ClicksOver(30, Aim::Left), 1);
}

TEST_F(StillGaze, ATargetRisingIntoAGazeThatMovedSinceTheLastClickIsDwelledOn) {
    left->SetActive(false);
    EXPECT_EQ(ClicksOver(4, Aim::Left), 0);  // turned there after the start
    left->SetActive(true);                   // the magazine rises into the gaze
    EXPECT_EQ(ClicksOver(30, Aim::Left), 1);
}

TEST_F(StillGaze, TheClickedTargetHiddenAndShownAgainUnderTheGazeDoesNotClickAgain) {
    ASSERT_EQ(ClicksOver(20, Aim::Left), 1);
    left->SetActive(false);  // a film plays over it, and ends
    EXPECT_EQ(ClicksOver(4, Aim::Left), 0);
    left->SetActive(true);
    EXPECT_EQ(ClicksOver(30, Aim::Left), 0);
    EXPECT_EQ(ClicksOver(1, Aim::Right), 0);
    EXPECT_EQ(ClicksOver(30, Aim::Left), 1) << "left and entered again";
}

// The reticle stands at the hit, between 1 m and 10 m, and shows only when something is hit and
// the device is not hidden.
struct ReticleCase {
    const char* name;
    float wall;  // distance of a wall ahead; 0: none
    bool hidden;
    float distance;
    bool shown;
};
void PrintTo(const ReticleCase& c, std::ostream* out) { *out << c.name; }

const ReticleCase kReticles[] = {
    {"NothingWithin20Metres", 0, false, 10, false},
    {"HitAt40Centimetres", 0.4f, false, 1, true},
    {"HitAt15Metres", 15, false, 10, true},
    {"HitAt5Metres", 5, false, 5, true},
    {"HiddenDevice", 5, true, 5, false},
};

class Reticle : public GazeFixture, public ::testing::WithParamInterface<ReticleCase> {};

TEST_P(Reticle, StandsAtTheHit) {
    const ReticleCase& c = GetParam();
    if (c.wall > 0) {
        Platform::SceneObject& wall = engine.ActiveScene().CreateRoot("Wall");
        wall.GetTransform().SetPosition({0, 0, -c.wall - 0.05f});
        wall.GetTransform().SetLocalScale({4, 4, 0.1f});
        wall.AddComponent<Platform::BoxCollider>();
    }
    if (c.hidden) gaze->Hide();
    // Looking backwards: the canvas of the targets is behind.
    camera->GetTransform().SetRotation(Platform::Quat::Euler(0, 180, 0));
    RunFrames(2, kFrame);
    EXPECT_NEAR(Platform::Distance(reticle->GetTransform().Position(), camera->GetTransform().Position()), c.distance,
                1e-4f);
    EXPECT_EQ(reticle->ActiveSelf(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reticle, ::testing::ValuesIn(kReticles), Testing::CaseName());

}  // namespace
}  // namespace Quenby
