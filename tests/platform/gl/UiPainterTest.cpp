// The interface model as the renderer draws it, read back off screen on a 200 x 100 screen.

#include <gmock/gmock.h>

#include <algorithm>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "support/RenderFixture.h"

namespace Quenby::Platform {
namespace {

using namespace Testing;

class UiPainterTest : public RenderFixture {
protected:
    Image& Painted(SceneObject& parent, Rect pixels, Color color) {
        Image& image = *AddElement(parent, "Element", pixels).GetComponent<Image>();
        image.color = color;
        return image;
    }
    // The rows and columns with text ink (any channel above 128), as a bounding box.
    Rect Ink() const {
        int minX = kWidth, minY = kHeight, maxX = -1, maxY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y).r > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0) return {};
        return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
                static_cast<float>(maxY - minY + 1)};
    }
};

TEST_F(UiPainterTest, ImagesCoverTheirRectanglesScaledByTheCanvasScaler) {
    auto& scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler.referenceResolution = {100, 50};  // twice smaller than the screen: every unit is 2 pixels
    Painted(*canvasObject, {10, 10, 20, 10}, {1, 0, 0, 1});
    Shoot();
    EXPECT_TRUE(Near(21, 21, kRed));
    EXPECT_TRUE(Near(58, 38, kRed));
    EXPECT_TRUE(Near(62, 30, kBlack));  // just right of 20..60
    EXPECT_TRUE(Near(40, 42, kBlack));  // just above 20..40
    EXPECT_TRUE(Near(10, 10, kBlack));
}

TEST_F(UiPainterTest, PicturesTextAndPlainRectanglesInTurnEachShowTheirOwnPixels) {
    // Two items of a list: picture, title, bar; the pictures differ.
    auto picture = [](Color32 left, Color32 right) {
        auto t = std::make_shared<Texture2D>(2, 1);
        t->SetPixel(0, 0, left);
        t->SetPixel(1, 0, right);
        t->Apply(false);
        return t;
    };
    const Color32 green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
    const std::shared_ptr<Texture2D> pictures[2] = {picture(kRed, kBlue), picture(green, yellow)};
    for (int i = 0; i < 2; ++i) {
        const float x = 100.0f * i;
        Painted(*canvasObject, {x, 50, 100, 50}, Color::White()).texture = pictures[i];
        SceneObject& title = AddElement(*canvasObject, "Title", {x, 20, 100, 30});
        title.GetComponent<Image>()->SetEnabled(false);
        title.AddComponent<Text>().text = "Item";
        Painted(*canvasObject, {x, 0, 100, 10}, {0, 0, 1, 1});
    }
    Shoot();
    EXPECT_TRUE(Near(10, 75, kRed, 12));
    EXPECT_TRUE(Near(90, 75, kBlue, 12));
    EXPECT_TRUE(Near(110, 75, green, 12));
    EXPECT_TRUE(Near(190, 75, yellow, 12));
    EXPECT_TRUE(Near(50, 5, kBlue));
    EXPECT_TRUE(Near(150, 5, kBlue));
    // The titles' white letters between the pictures and the bars.
    int letters = 0;
    for (int y = 20; y < 50; ++y)
        for (int x = 0; x < kWidth; ++x) letters += At(x, y).r > 200 && At(x, y).g > 200 && At(x, y).b > 200;
    EXPECT_GT(letters, 20);
}

struct FillCase {
    FillMethod method;
    float amount;
    std::vector<Vec2> filled;  // fractions of the image
    std::vector<Vec2> empty;
};

TEST_F(UiPainterTest, FilledImagesDrawOnlyTheirFraction) {
    const FillCase cases[] = {
        {FillMethod::Horizontal, 0.5f, {{0.1f, 0.5f}, {0.4f, 0.9f}}, {{0.6f, 0.5f}, {0.9f, 0.1f}}},
        {FillMethod::Vertical, 0.25f, {{0.5f, 0.1f}, {0.9f, 0.2f}}, {{0.5f, 0.3f}, {0.1f, 0.9f}}},
        // From the top, clockwise: a quarter is the upper-right quadrant.
        {FillMethod::Radial360, 0.25f, {{0.7f, 0.7f}, {0.9f, 0.95f}}, {{0.3f, 0.7f}, {0.7f, 0.3f}, {0.3f, 0.3f}}},
        {FillMethod::Radial360, 0.75f, {{0.7f, 0.3f}, {0.3f, 0.3f}}, {{0.3f, 0.7f}}},
        {FillMethod::Radial360, 0.0f, {}, {{0.7f, 0.7f}, {0.3f, 0.3f}}},
    };
    const Rect area{50, 0, 100, 100};
    Image& image = Painted(*canvasObject, area, {1, 0, 0, 1});
    image.type = ImageType::Filled;
    for (const auto& c : cases) {
        image.fillMethod = c.method;
        image.fillAmount = c.amount;
        Shoot();
        auto pixel = [&](Vec2 f) {
            return std::pair{static_cast<int>(area.x + f.x * area.width), static_cast<int>(f.y * area.height)};
        };
        for (Vec2 f : c.filled) {
            auto [x, y] = pixel(f);
            EXPECT_TRUE(Near(x, y, kRed))
                << static_cast<int>(c.method) << " " << c.amount << " at " << f.x << "," << f.y;
        }
        for (Vec2 f : c.empty) {
            auto [x, y] = pixel(f);
            EXPECT_TRUE(Near(x, y, kBlack))
                << static_cast<int>(c.method) << " " << c.amount << " at " << f.x << "," << f.y;
        }
    }
}

TEST_F(UiPainterTest, CanvasGroupsMultiplyTheAlphaOfEverythingBelowThem) {
    SceneObject& outer = AddElement(*canvasObject, "Outer", {0, 0, 200, 100});
    outer.GetComponent<Image>()->color = Color::Clear();
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    Painted(outer, {0, 0, 100, 100}, {1, 0, 0, 1});
    SceneObject& inner = AddElement(outer, "Inner", {100, 0, 100, 100});
    inner.GetComponent<Image>()->color = Color::Clear();
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    Painted(inner, {0, 0, 100, 100}, {1, 0, 0, 1});
    Shoot();
    EXPECT_TRUE(Near(50, 50, {128, 0, 0, 255}, 3));
    EXPECT_TRUE(Near(150, 50, {64, 0, 0, 255}, 3));
}

TEST_F(UiPainterTest, ARectMaskClipsItsDescendantsToItsRectangle) {
    SceneObject& viewport = AddElement(*canvasObject, "Viewport", {50, 25, 100, 50});
    viewport.GetComponent<Image>()->color = Color::Clear();
    viewport.AddComponent<RectMask>();
    // The content runs past the viewport on every side, as a scrolled list does.
    Painted(viewport, {-50, -25, 200, 100}, {1, 0, 0, 1});
    Shoot();
    EXPECT_TRUE(Near(52, 27, kRed));
    EXPECT_TRUE(Near(147, 72, kRed));
    for (auto [x, y] : {std::pair{45, 50}, {155, 50}, {100, 20}, {100, 80}})
        EXPECT_TRUE(Near(x, y, kBlack)) << x << "," << y;
}

TEST_F(UiPainterTest, HigherSortingOrderIsDrawnOver) {
    canvas->sortingOrder = 1;
    Painted(*canvasObject, {0, 0, 200, 100}, {1, 0, 0, 1});
    SceneObject& low = engine.ActiveScene().CreateRoot("Low");
    low.AddComponent<Canvas>().sortingOrder = 0;
    Painted(low, {0, 0, 200, 100}, {0, 0, 1, 1});
    Shoot();
    EXPECT_TRUE(Near(100, 50, kRed));
}

TEST_F(UiPainterTest, TextIsDrawnInsideItsRectangleAndSizeTagsEnlargeIt) {
    SceneObject& label = AddElement(*canvasObject, "Label", {0, 0, 200, 100});
    label.GetComponent<Image>()->SetEnabled(false);
    Text& text = label.AddComponent<Text>();
    text.fontSize = 16;
    text.text = "H";
    Shoot();
    Rect small = Ink();
    ASSERT_GT(small.height, 6);
    // Centred in the rectangle.
    EXPECT_NEAR(small.Center().x, 100, 3);
    EXPECT_NEAR(small.Center().y, 50, 3);
    text.text = "<size=64>H</size>";
    Shoot();
    Rect large = Ink();
    EXPECT_NEAR(large.height / small.height, 4, 0.8);
    // Tags are not drawn: the ink is one letter wide.
    EXPECT_LT(large.width, 64);
    // Aligned left, the line starts at the rectangle's left edge.
    text.alignment = TextAlignment::Left;
    Shoot();
    EXPECT_LT(Ink().x, 8);
}

TEST_F(UiPainterTest, LongTextWrapsWithinItsWidthAndNonAsciiLettersAreDrawn) {
    SceneObject& label = AddElement(*canvasObject, "Label", {50, 0, 100, 100});
    label.GetComponent<Image>()->SetEnabled(false);
    Text& text = label.AddComponent<Text>();
    text.fontSize = 12;
    text.text = "città più bella del mondo";
    Shoot();
    Rect ink = Ink();
    EXPECT_GE(ink.x, 50);
    EXPECT_LE(ink.xMax(), 150);
    EXPECT_GT(ink.height, 20);  // more than one line
}

TEST_F(UiPainterTest, RoundedCornersAreCutAndRingsFillClockwiseFromTheTop) {
    Image& box = Painted(*canvasObject, {10, 10, 80, 80}, {1, 0, 0, 1});
    box.cornerRadius = 30;
    Image& ring = Painted(*canvasObject, {110, 10, 80, 80}, {0, 0, 1, 1});
    ring.ringWidth = 10;
    ring.type = ImageType::Filled;
    ring.fillMethod = FillMethod::Radial360;
    ring.fillAmount = 0.25f;  // the quarter from 12 to 3 o'clock
    Shoot();
    EXPECT_TRUE(Near(12, 12, kBlack));  // the corner is cut
    EXPECT_TRUE(Near(50, 12, kRed));    // the edge's middle is not
    EXPECT_TRUE(Near(50, 50, kRed));
    EXPECT_TRUE(Near(175, 75, kBlue));   // on the ring, between 12 and 3 o'clock
    EXPECT_TRUE(Near(125, 25, kBlack));  // on the ring, between 6 and 9 o'clock: not filled yet
    EXPECT_TRUE(Near(150, 50, kBlack));  // the ring's middle is empty
    ring.fillAmount = 1;
    Shoot();
    EXPECT_TRUE(Near(125, 25, kBlue));
}

TEST_F(UiPainterTest, ABackdropDimsWhatIsDrawnBeforeItAndAShadowFallsBelow) {
    Painted(*canvasObject, {0, 0, 200, 100}, {1, 1, 1, 1});
    Image& panel = Painted(*canvasObject, {60, 40, 80, 40}, {1, 0, 0, 1});
    panel.backdrop = {0, 0, 0, 0.5f};
    Shoot();
    EXPECT_TRUE(Near(10, 90, {128, 128, 128, 255}, 12));  // the white behind, dimmed by half
    EXPECT_TRUE(Near(100, 60, kRed));                     // the panel itself is not
    panel.backdrop = Color::Clear();
    panel.shadow = {8, {0, -6}, {0, 0, 0, 1}};
    Shoot();
    EXPECT_LT(At(100, 37).r, 160);                // just below the panel: in its shadow
    EXPECT_TRUE(Near(100, 80 + 16, kWhite, 20));  // above it, the shadow has faded
    EXPECT_TRUE(Near(100, 60, kRed));
}

TEST_F(UiPainterTest, TextTooLargeForItsRectangleShrinksThenEndsInAnEllipsis) {
    const struct {
        const char* text;
        float minScale;
    } cases[] = {
        {"Short films VR", 0.7f},                             // shrinks a little and fits
        {"Zezavaz2019Zezavaz2019Zezavaz2019", 0.7f},          // one word, far too long: cut
        {"one two three four five six seven eight nine", 1},  // lines below the rectangle are left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SceneObject& label = AddElement(*canvasObject, "Label", {40, 40, 120, 20});
        label.GetComponent<Image>()->SetEnabled(false);
        Text& text = label.AddComponent<Text>();
        text.fontSize = 18;
        text.minFontScale = c.minScale;
        text.text = c.text;
        Shoot();
        Rect ink = Ink();
        EXPECT_GT(ink.width, 20);
        EXPECT_GE(ink.x, 40);
        EXPECT_LE(ink.xMax(), 160);
        EXPECT_GE(ink.y, 40);
        EXPECT_LE(ink.yMax(), 60);
        // The layout check, from what was drawn, finds it inside too.
        EXPECT_GT(text.inkBounds.width, 20);
        EXPECT_THAT(LayoutCheck::Run(), ::testing::IsEmpty());
        label.Destroy();
        RunFrames(1);
    }
    // A label narrower than the ellipsis shows nothing; one too low for a line is named.
    SceneObject& narrow = AddElement(*canvasObject, "Narrow", {40, 40, 6, 20});
    narrow.GetComponent<Image>()->SetEnabled(false);
    narrow.AddComponent<Text>().text = "Zezavaz2019";
    SceneObject& low = AddElement(*canvasObject, "Low", {40, 70, 120, 6});
    low.GetComponent<Image>()->SetEnabled(false);
    low.AddComponent<Text>().text = "Live";
    low.GetComponent<Text>()->fontSize = 18;
    Shoot();
    int inked = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 46; ++x) inked += At(x, y).r > 128;
    EXPECT_EQ(inked, 0) << "the narrow label drew something";
    EXPECT_THAT(LayoutCheck::Run(),
                ::testing::ElementsAre(::testing::HasSubstr("text outside its rectangle: \"Live\" at Canvas/Low")));
}

TEST_F(UiPainterTest, IconsComeFromTheIconFontAndTextFromTheInterfaceFont) {
    SceneObject& label = AddElement(*canvasObject, "Label", {0, 0, 200, 100});
    label.GetComponent<Image>()->SetEnabled(false);
    Text& text = label.AddComponent<Text>();
    text.fontSize = 60;
    text.text = "\uE037";  // the play icon: a solid triangle
    Shoot();
    Rect ink = Ink();
    ASSERT_GT(ink.height, 20);
    // Solid: the middle of the triangle is inked.
    EXPECT_GT(At(static_cast<int>(ink.x + ink.width * 0.35f), static_cast<int>(ink.Center().y)).r, 128);
}

}  // namespace
}  // namespace Quenby::Platform
