// ComponentCast answers as dynamic_cast does, also the second time for the same class (the
// remembered answer) and for an interface that sits at a distance inside the class.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/ComponentCast.h"

namespace Quenby::Platform {
namespace {

struct Disc : Component {};
struct Ring : Disc {};
struct Pressable {
    virtual ~Pressable() = default;
    int clicks = 0;
};
// The interface after a base, so the Pressable part does not start where the Component does.
struct Knob : Ring, Pressable {
    double padding = 0;
};
struct Bare : Component {};

TEST(ComponentCast, AnswersAsDynamicCastDoesEveryTime) {
    std::shared_ptr<Component> shapes[] = {std::make_shared<Disc>(), std::make_shared<Ring>(), std::make_shared<Knob>(),
                                           std::make_shared<Bare>(), std::make_shared<Knob>()};
    for (int round = 0; round < 2; ++round)
        for (const auto& c : shapes) {
            Component* p = c.get();
            EXPECT_EQ(ComponentCast<Disc>(p), dynamic_cast<Disc*>(p));
            EXPECT_EQ(ComponentCast<Ring>(p), dynamic_cast<Ring*>(p));
            EXPECT_EQ(ComponentCast<Knob>(p), dynamic_cast<Knob*>(p));
            EXPECT_EQ(ComponentCast<Pressable>(p), dynamic_cast<Pressable*>(p));
            EXPECT_EQ(ComponentCast<Bare>(p), dynamic_cast<Bare*>(p));
        }
    EXPECT_NE(static_cast<void*>(ComponentCast<Pressable>(shapes[2].get())), static_cast<void*>(shapes[2].get()));
    EXPECT_EQ(ComponentCast<Disc>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace Quenby::Platform
