// Whether a list item on the phone screen counts as shown: any corner on the screen makes it
// visible (an item half over the bottom edge can still be tapped), all four make it fully visible;
// a list finds what can be on screen by which side of the screen's rows an item lies on.

#include <gtest/gtest.h>

#include "catalog/RendererExtensions.h"
#include "support/InterfaceFixture.h"

namespace Quenby::Testing {
namespace {

class RendererExtensionsTest : public InterfaceFixture {};

TEST_F(RendererExtensionsTest, AnyCornerOnScreenIsVisibleAllFourAreFullyVisible) {
    struct Case {
        const char* name;
        Platform::Rect pixels;  // on the 1080 x 1920 screen, from its lower-left corner
        int corners;
        bool visible, fully;
        int side;  // 1 wholly above the screen, -1 wholly below, 0 across its height
    };
    const Case cases[] = {
        {"below the screen", {100, -300, 200, 200}, 0, false, false, -1},
        {"over the lower-left corner", {-100, -100, 200, 200}, 1, true, false, 0},
        {"over the bottom edge", {100, -100, 200, 200}, 2, true, false, 0},
        {"inside", {100, 100, 200, 200}, 4, true, true, 0},
        {"off to the left", {-500, 100, 200, 200}, 0, false, false, 0},
        {"above the screen", {100, 2000, 200, 200}, 0, false, false, 1},
        {"touching the top from above", {100, 1920, 200, 200}, 0, false, false, 1},
    };
    RunFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rect = *AddElement(*canvasObject, c.name, c.pixels).GetComponent<Platform::RectTransform>();
        EXPECT_EQ(RendererExtensions::CountCornersVisibleFrom(rect, nullptr), c.corners);
        EXPECT_EQ(RendererExtensions::IsVisibleFrom(rect, nullptr), c.visible);
        EXPECT_EQ(RendererExtensions::IsFullyVisibleFrom(rect, nullptr), c.fully);
        EXPECT_EQ(RendererExtensions::VerticalSideOf(rect, nullptr), c.side);
    }
}

}  // namespace
}  // namespace Quenby::Testing
