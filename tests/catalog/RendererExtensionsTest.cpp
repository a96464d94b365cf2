// Whether a list item on the phone screen counts as shown: any corner on the screen makes it
// visible (an item half over the bottom edge can still be tapped), all four make it fully visible.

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
    };
    const Case cases[] = {
        {"below the screen", {100, -300, 200, 200}, 0, false, false},
        {"over the lower-left corner", {-100, -100, 200, 200}, 1, true, false},
        {"over the bottom edge", {100, -100, 200, 200}, 2, true, false},
        {"inside", {100, 100, 200, 200}, 4, true, true},
    };
    RunFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rect = *AddElement(*canvasObject, c.name, c.pixels).GetComponent<Platform::RectTransform>();
        EXPECT_EQ(RendererExtensions::CountCornersVisibleFrom(rect, nullptr), c.corners);
        EXPECT_EQ(RendererExtensions::IsVisibleFrom(rect, nullptr), c.visible);
        EXPECT_EQ(RendererExtensions::IsFullyVisibleFrom(rect, nullptr), c.fully);
    }
}

}  // namespace
}  // namespace Quenby::Testing
