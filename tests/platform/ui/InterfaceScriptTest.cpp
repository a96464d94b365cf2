#include <cmath>
#include <string>
#include <vector>

#include "platform/input/ScriptPlayer.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/InterfaceScriptActions.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Platform {
namespace {

class InterfaceScriptTest : public Testing::InterfaceFixture {
protected:
    // Plays `text` for `seconds` at 10 frames per second and answers what was logged.
    std::string Play(const std::string& text, float seconds) {
        player = std::make_unique<ScriptPlayer>(Script::Parse(text));
        InterfaceScriptActions::Install(*player);
        engine.SetInputSampler([this](Engine& e) { player->Sample(e); });
        ::testing::internal::CaptureStdout();
        RunFrames(static_cast<int>(seconds * 10 + 0.5f), 0.1f);
        engine.SetInputSampler(nullptr);
        return ::testing::internal::GetCapturedStdout();
    }
    Button& AddButton(const std::string& name, Rect r) {
        auto& button = AddElement(*canvasObject, name, r).AddComponent<Button>();
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    std::unique_ptr<ScriptPlayer> player;
    std::vector<std::string> clicks;
};

TEST_F(InterfaceScriptTest, TapClicksTheObjectAtItsOnScreenCentre) {
    AddButton("Content 3 - Night Train", {100, 100, 200, 100});
    AddButton("Cover", {0, 0, 50, 50});
    Play("at 0.2 tap \"Content 3 - Night Train\"\nat 0.5 tap \"Cover\"\n", 1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Content 3 - Night Train", "Cover"}));
}

TEST_F(InterfaceScriptTest, ATapThatCannotActLogsWhyAndTheScriptGoesOn) {
    AddButton("Hidden", {0, 0, 50, 50}).Object().SetActive(false);
    AddButton("Far", {5000, 0, 50, 50});
    AddButton("Ok", {0, 0, 50, 50});
    std::string log = Play(
        "at 0.1 tap \"Nobody\"\n"
        "at 0.2 tap \"Hidden\"\n"
        "at 0.3 tap \"Far\"\n"
        "at 0.4 tap \"Ok\"\n",
        1);
    EXPECT_NE(log.find("script line 1: tap did nothing: no object named \"Nobody\""), std::string::npos) << log;
    EXPECT_NE(log.find("script line 2: tap did nothing: \"Hidden\" is hidden"), std::string::npos) << log;
    EXPECT_NE(log.find("script line 3: tap did nothing: \"Far\" is off screen"), std::string::npos) << log;
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok"}));
}

// The hand controller aimed at an object by name points from the camera at its centre, wherever
// it stands; a hidden one leaves the aim as it was and says why.
TEST_F(InterfaceScriptTest, TheControllerAimedAtAnObjectPointsAtItsCentre) {
    SceneObject& eye = engine.ActiveScene().CreateRoot("Main Camera");
    eye.AddComponent<Camera>();
    eye.GetTransform().SetPosition({0, 1, 0});
    engine.ActiveScene().CreateRoot("Poster").GetTransform().SetPosition({3, 1, 3});
    engine.ActiveScene().CreateRoot("Shelf").SetActive(false);
    std::string log = Play("at 0.1 controller aim \"Poster\"\nat 0.2 controller aim \"Shelf\"\n", 0.5f);
    const Vec3 aim = engine.GetInput().Controller().aim * Vec3::Forward();
    EXPECT_NEAR(aim.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(aim.y, 0, 1e-4f);
    EXPECT_NEAR(aim.z, std::sqrt(0.5f), 1e-4f);
    EXPECT_NE(log.find("script line 2: controller did nothing: \"Shelf\" is hidden"), std::string::npos) << log;
}

TEST_F(InterfaceScriptTest, TypeGoesIntoTheFocusedFieldOneCharacterAtATime) {
    auto& field = AddElement(*canvasObject, "Search", {0, 0, 300, 50}).AddComponent<InputField>();
    std::vector<std::string> events;
    field.onValueChanged.AddListener([&](const std::string& v) { events.push_back("changed " + v); });
    field.onEndEdit.AddListener([&](const std::string& v) { events.push_back("ended " + v); });
    std::string log = Play(
        "at 0.1 type \"early\"\n"
        "at 0.2 tap \"Search\"\n"
        "at 0.5 type \"però\"\n",
        1);
    EXPECT_NE(log.find("type did nothing: no text field has the focus"), std::string::npos) << log;
    EXPECT_EQ(events,
              (std::vector<std::string>{"changed p", "changed pe", "changed per", "changed però", "ended però"}));
    EXPECT_FALSE(field.IsFocused());
}

}  // namespace
}  // namespace Quenby::Platform
