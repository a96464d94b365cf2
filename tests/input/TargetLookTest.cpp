// A control's look follows its pointer target: hovered on enter, back at rest on exit, a short
// pressed flash on a click, disabled when the target or its button is switched off; each change
// eases over the transition instead of jumping.

#include <functional>

#include "input/InputTarget.h"
#include "input/TargetLook.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/EngineFixture.h"

namespace Quenby {
namespace {

using Platform::Color;

constexpr LookColours kColours{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
constexpr Platform::Shadow kRest{10, {0, -4}, {0, 0, 0, 0.5f}}, kGlow{12, {0, 0}, {1, 1, 1, 0.9f}};

::testing::AssertionResult Shows(const Color& shown, const Color& expected) {
    auto near = [](float a, float b) { return a - b < 1e-4f && b - a < 1e-4f; };
    if (near(shown.r, expected.r) && near(shown.g, expected.g) && near(shown.b, expected.b) &&
        near(shown.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << shown.r << " " << shown.g << " " << shown.b << " " << shown.a;
}

class TargetLookTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadScene("s", [&](Platform::Scene& s) {
            Platform::SceneObject& control = s.CreateRoot("control");
            image = &control.AddComponent<Platform::Image>();
            target = &control.AddComponent<InputTarget>();
            look = &control.AddComponent<TargetLook>();
            look->m_colours = kColours;
            look->m_transitionSeconds = 0.15f;
            image->shadow = kRest;
            look->m_focusGlow = kGlow;
            button = &control.AddComponent<Platform::Button>();
        });
        RunFrames(1);
    }
    // Frames for well over the transition and the pressed flash.
    void Settle() { RunFrames(60); }

    Platform::Image* image = nullptr;
    InputTarget* target = nullptr;
    TargetLook* look = nullptr;
    Platform::Button* button = nullptr;
};

TEST_F(TargetLookTest, EachStateShowsItsColourAfterAnEasedTransition) {
    EXPECT_EQ(look->State(), LookState::Rest);
    EXPECT_TRUE(Shows(image->color, kColours.rest));

    target->Callback_OnEnter();
    RunFrames(1);
    EXPECT_EQ(look->State(), LookState::Hovered);
    EXPECT_GT(image->color->r, 0.0f);  // on its way, not there at once
    EXPECT_LT(image->color->r, 1.0f);
    Settle();
    EXPECT_TRUE(Shows(image->color, kColours.hovered));

    target->Callback_OnClick();
    RunFrames(1);
    EXPECT_EQ(look->State(), LookState::Pressed);
    Settle();
    EXPECT_EQ(look->State(), LookState::Hovered);  // the flash is over, the pointer still on it
    EXPECT_TRUE(Shows(image->color, kColours.hovered));

    target->Callback_OnExit();
    Settle();
    EXPECT_TRUE(Shows(image->color, kColours.rest));

    target->SetEnabled(false);
    Settle();
    EXPECT_EQ(look->State(), LookState::Disabled);
    EXPECT_TRUE(Shows(image->color, kColours.disabled));
}

// The shadow turns into the focus glow while the control is pointed at or pressed, and back when
// it is left or switched off.
TEST_F(TargetLookTest, TheFocusGlowShowsWhileTheControlIsPointedAt) {
    EXPECT_EQ(image->shadow->color.r, 0);
    target->Callback_OnEnter();
    RunFrames(1);
    EXPECT_GT(image->shadow->color.r, 0.0f);  // on its way
    EXPECT_LT(image->shadow->color.r, 1.0f);
    Settle();
    EXPECT_FLOAT_EQ(image->shadow->blur, kGlow.blur);
    EXPECT_FLOAT_EQ(image->shadow->offset.y, 0);
    EXPECT_FLOAT_EQ(image->shadow->color.r, 1);
    target->Callback_OnClick();
    RunFrames(1);
    EXPECT_FLOAT_EQ(image->shadow->color.r, 1);
    target->SetEnabled(false);
    Settle();
    EXPECT_FLOAT_EQ(image->shadow->color.r, 0);
    EXPECT_FLOAT_EQ(image->shadow->offset.y, kRest.offset.y);
    target->SetEnabled(true);
    target->Callback_OnExit();
    Settle();
    EXPECT_FLOAT_EQ(image->shadow->blur, kRest.blur);
}

// A look at rest sleeps; whatever changes its state while it sleeps shows once it has eased:
// the target or the button switched off or on, the button made interactable or not, the object
// hidden and shown with its target changed meanwhile.
TEST_F(TargetLookTest, ALookAtRestWakesForEveryChangeOfItsState) {
    struct Step {
        const char* what;
        std::function<void()> change;
        Color shows;
    };
    Platform::SceneObject& control = look->Object();
    const Step steps[] = {
        {"switched off", [&] { target->SetEnabled(false); }, kColours.disabled},
        {"switched on", [&] { target->SetEnabled(true); }, kColours.rest},
        {"hidden, switched off, shown",
         [&] {
             control.SetActive(false);
             target->SetEnabled(false);
             control.SetActive(true);
         },
         kColours.disabled},
        {"hidden, switched on, shown",
         [&] {
             control.SetActive(false);
             target->SetEnabled(true);
             RunFrames(3);
             control.SetActive(true);
         },
         kColours.rest},
        {"button not interactable", [&] { button->SetInteractable(false); }, kColours.disabled},
        {"button interactable", [&] { button->SetInteractable(true); }, kColours.rest},
        {"button switched off", [&] { button->SetEnabled(false); }, kColours.disabled},
        {"button switched on", [&] { button->SetEnabled(true); }, kColours.rest},
        {"pointed at", [&] { target->Callback_OnEnter(); }, kColours.hovered},
        {"left", [&] { target->Callback_OnExit(); }, kColours.rest},
    };
    for (const Step& step : steps) {
        Settle();
        step.change();
        Settle();
        EXPECT_TRUE(Shows(image->color, step.shows)) << step.what;
    }
}

}  // namespace
}  // namespace Quenby
