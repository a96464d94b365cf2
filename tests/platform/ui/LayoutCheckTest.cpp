// The layout check over a small screen-space interface: what a person would see as broken is
// found and named by its object's path; a sound layout passes.

#include <gmock/gmock.h>

#include "platform/ui/Button.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Text.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class LayoutCheckTest : public Testing::InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        Image& ground = *AddElement(*canvasObject, "Ground", {0, 0, 2000, 2000}).GetComponent<Image>();
        ground.color = {0.05f, 0.05f, 0.08f, 1};
        ground.raycastTarget = false;
    }
    SceneObject& Control(SceneObject& parent, const std::string& name, Rect pixels) {
        SceneObject& control = AddElement(parent, name, pixels);
        control.GetComponent<Image>()->color = {0.2f, 0.2f, 0.3f, 1};
        control.AddComponent<Button>();
        return control;
    }
    Text& Label(SceneObject& parent, Rect pixels, Color colour) {
        SceneObject& object = AddElement(parent, "Label", pixels);
        object.GetComponent<Image>()->SetEnabled(false);
        Text& text = object.AddComponent<Text>();
        text.text = "Play";
        text.fontSize = 30;
        text.color = colour;
        return text;
    }
    std::vector<std::string> Problems() {
        RunFrames(1);
        return LayoutCheck::Run();
    }
};

TEST_F(LayoutCheckTest, ASoundLayoutPasses) {
    Label(Control(*canvasObject, "Play", {20, 20, 200, 80}), {0, 0, 200, 80}, {1, 1, 1, 1});
    Control(*canvasObject, "Stop", {240, 20, 200, 80});
    EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(LayoutCheckTest, OverlappingTargetsAreNamedBoth) {
    Control(*canvasObject, "Play", {20, 20, 200, 80});
    Control(*canvasObject, "Stop", {150, 20, 200, 80});
    EXPECT_THAT(Problems(),
                ElementsAre(AllOf(HasSubstr("overlapping"), HasSubstr("Canvas/Play"), HasSubstr("Canvas/Stop"))));
}

TEST_F(LayoutCheckTest, ATargetCoveredByAnOpaquePanelDrawnLaterDoesNotCount) {
    Control(*canvasObject, "Play", {20, 20, 200, 80});
    SceneObject& modal = AddElement(*canvasObject, "Modal", {0, 0, 600, 300});
    modal.GetComponent<Image>()->color = {0.1f, 0.1f, 0.15f, 1};
    Control(modal, "Close", {20, 20, 200, 80});
    EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(LayoutCheckTest, ATargetOffTheScreenIsNamed) {
    RunFrames(1);  // the canvas takes the screen's size
    const Vec2 screen = canvas->Rect().Size();
    Control(*canvasObject, "Exit", {screen.x - 50, 20, 200, 80});
    EXPECT_THAT(Problems(), ElementsAre(AllOf(HasSubstr("off screen"), HasSubstr("Canvas/Exit"))));
}

TEST_F(LayoutCheckTest, TextBelowTheContrastItsSizeNeedsIsNamed) {
    struct Case {
        Color colour;
        int size;
        bool fails;
    } cases[] = {
        {{0.3f, 0.3f, 0.35f, 1}, 30, true},    // dim grey on the dark ground
        {{0.45f, 0.45f, 0.5f, 1}, 30, true},   // about 3.5:1: too little for small text
        {{0.45f, 0.45f, 0.5f, 1}, 48, false},  // enough for large text
        {{0.9f, 0.9f, 0.9f, 1}, 30, false},
    };
    for (const Case& c : cases) {
        Text& text = Label(*canvasObject, {20, 400, 300, 80}, c.colour);
        text.fontSize = c.size;
        auto problems = Problems();
        EXPECT_EQ(problems.size(), c.fails ? 1u : 0u) << c.colour.r << " at " << c.size;
        if (c.fails && !problems.empty()) {
            EXPECT_THAT(problems[0], HasSubstr("\"Play\" at Canvas/Label"));
        }
        text.Object().Destroy();
        RunFrames(1);
    }
}

// The glyphs' box as the renderer last drew it, against the label's 300 x 80 rectangle: a word
// running past its edge is named, an overhang of a few units is not.
TEST_F(LayoutCheckTest, TextDrawnOutsideItsRectangleIsNamed) {
    const struct {
        Rect ink;
        bool fails;
    } cases[] = {
        {{10, 20, 280, 40}, false},
        {{-2, -2, 303, 83}, false},  // within a tenth of the font size
        {{0, 20, 420, 40}, true},    // one long word beyond the right edge
        {{-60, 20, 420, 40}, true},  // centred, beyond both
        {{10, 20, 280, 90}, true},   // a line taller than the rectangle
        {{}, false},                 // not drawn yet
    };
    for (const auto& c : cases) {
        Text& text = Label(*canvasObject, {20, 400, 300, 80}, {1, 1, 1, 1});
        text.text = "Zezavaz2019Zezavaz2019";
        text.inkBounds = c.ink;
        auto problems = Problems();
        EXPECT_EQ(problems.size(), c.fails ? 1u : 0u) << c.ink.x << " " << c.ink.width << " " << c.ink.height;
        if (c.fails && !problems.empty()) {
            EXPECT_THAT(problems[0],
                        HasSubstr("text outside its rectangle: \"Zezavaz2019Zezavaz2019\" at Canvas/Label"));
        }
        text.Object().Destroy();
        RunFrames(1);
    }
}

TEST_F(LayoutCheckTest, ContrastFollowsTheWcagFormula) {
    EXPECT_NEAR(LayoutCheck::Contrast(Color::White(), Color::Black()), 21, 1e-9);
    EXPECT_NEAR(LayoutCheck::Contrast({0.5f, 0.5f, 0.5f, 1}, Color::White()), 3.98, 0.01);
    EXPECT_NEAR(LayoutCheck::Contrast(Color::Black(), Color::Black()), 1, 1e-9);
}

}  // namespace
}  // namespace Quenby::Platform
