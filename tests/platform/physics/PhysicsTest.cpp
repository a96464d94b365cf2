#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::EngineFixture;

class PhysicsTest : public EngineFixture {
protected:
    BoxCollider& AddBox(Scene& s, const char* name, Vec3 position, int layer) {
        SceneObject& o = s.CreateRoot(name);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.layer = layer;
        return box;
    }
};

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderInTheLayerMask) {
    BoxCollider *near = nullptr, *far = nullptr;
    LoadScene("s", [&](Scene& s) {
        near = &AddBox(s, "near", {0, 0, 5}, 3);
        far = &AddBox(s, "far", {0, 0, 10}, 0);
        AddBox(s, "aside", {5, 0, 5}, 0);
    });
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* name;
        float maxDistance;
        unsigned mask;
        BoxCollider* expected;
        float distance;
    };
    const Case cases[] = {
        {"all layers: nearest", 100, Physics::kAllLayers, near, 4.5f},
        {"near box's layer masked out", 100, ~(1u << 3), far, 9.5f},
        {"only layer 3", 100, 1u << 3, near, 4.5f},
        {"too short", 4, Physics::kAllLayers, nullptr, 0},
        {"empty mask", 100, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = engine.GetPhysics().Raycast(ray, c.maxDistance, c.mask);
        ASSERT_EQ(hit.has_value(), c.expected != nullptr);
        if (!hit) continue;
        EXPECT_EQ(hit->collider, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-4f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
    }
}

TEST_F(PhysicsTest, RaycastFollowsRotationAndScaleAndSkipsHiddenObjects) {
    BoxCollider* box = nullptr;
    LoadScene("s", [&](Scene& s) { box = &AddBox(s, "wall", {10, 0, 0}, 0); });
    box->GetTransform().SetEulerAngles({0, 45, 0});
    box->GetTransform().SetLocalScale({4, 4, 4});
    auto hit = engine.GetPhysics().Raycast({{0, 0, 0}, {1, 0, 0}}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 10 - 2 * std::sqrt(2.0f), 1e-3f);
    box->Object().SetActive(false);
    EXPECT_FALSE(engine.GetPhysics().Raycast({{0, 0, 0}, {1, 0, 0}}, 100));
}

class TriggerWatcher : public Component {
public:
    std::vector<std::string> events;

protected:
    void OnTriggerEnter(BoxCollider& other) override { events.push_back("enter " + other.Object().Name()); }
    void OnTriggerExit(BoxCollider& other) override { events.push_back("exit " + other.Object().Name()); }
};

TEST_F(PhysicsTest, TriggerVolumesReportEnterAndExitOnce) {
    SceneObject* mover = nullptr;
    TriggerWatcher* watcher = nullptr;
    LoadScene("s", [&](Scene& s) {
        BoxCollider& zone = AddBox(s, "zone", {0, 0, 0}, 0);
        zone.isTrigger = true;
        watcher = &zone.Object().AddComponent<TriggerWatcher>();
        mover = &AddBox(s, "mover", {5, 0, 0}, 0).Object();
    });
    RunFrames(1);
    mover->GetTransform().SetPosition({0.5f, 0, 0});
    RunFrames(2);
    mover->GetTransform().SetPosition({5, 0, 0});
    RunFrames(2);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"enter mover", "exit mover"}));
}

// A long trigger along x and boxes around it: the ones whose box meets the rail's on every axis
// enter, wherever they fall in the sweep's order (between them, boxes that miss on y or z), and
// leave when moved away.
TEST_F(PhysicsTest, TriggerPairsAlongALongVolumeEnterAndLeave) {
    struct Case {
        const char* name;
        Vec3 position;
        bool meets;
    };
    const Case cases[] = {
        {"left end", {-9, 0, 0}, true},   {"above", {-5, 3, 0}, false},      {"behind", {0, 0, 3}, false},
        {"inside", {0, 0, 0}, true},      {"right end", {9, 0.5f, 0}, true}, {"touching", {10.5f, 0, 0}, true},
        {"beyond", {11.2f, 0, 0}, false}, {"far below", {0, -40, 0}, false},
    };
    TriggerWatcher* watcher = nullptr;
    std::vector<SceneObject*> boxes;
    LoadScene("s", [&](Scene& s) {
        BoxCollider& rail = AddBox(s, "rail", {0, 0, 0}, 0);
        rail.size = {20, 1, 1};
        rail.isTrigger = true;
        watcher = &rail.Object().AddComponent<TriggerWatcher>();
        for (const Case& c : cases) boxes.push_back(&AddBox(s, c.name, c.position, 0).Object());
    });
    RunFrames(2);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.meets) expected.push_back(std::string("enter ") + c.name);
    std::vector<std::string> entered = watcher->events;
    std::sort(entered.begin(), entered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entered, expected);

    watcher->events.clear();
    for (SceneObject* box : boxes) box->GetTransform().SetPosition({100, 0, 0});
    RunFrames(2);
    for (std::string& line : expected) line.replace(0, 5, "exit");
    std::vector<std::string> left = watcher->events;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
}

// Boxes are checked again only when something they depend on changed: each row brings a box
// resting 10 m beside a trigger into it by another kind of change, and it enters once; after
// that, frames in which nothing changes report nothing. Each row has its own trigger and box,
// 100 m apart along z.
TEST_F(PhysicsTest, AnyChangeThatMovesABoxIntoATriggerIsSeen) {
    struct Parts {
        BoxCollider *zone, *box;
        SceneObject *parent, *other;
    };
    // Along x, from where it is.
    auto shift = [](SceneObject* object, float dx) {
        Transform& t = object->GetTransform();
        t.SetPosition(t.Position() + Vec3{dx, 0, 0});
    };
    struct Case {
        const char* name;
        std::function<void(Parts&)> change;
        // Where the box's parent stands and the box stands on it (10 m beside the trigger).
        Vec3 parentAt{10, 0, 0}, boxOnParent{0, 0, 0.01f};
        Vec3 triggerSize = Vec3::One();
    };
    const Case cases[] = {
        {"the box moves", [&](Parts& p) { shift(&p.box->Object(), -10); }},
        {"its parent moves", [&](Parts& p) { shift(p.parent, -10); }},
        // The trigger's low x lies far before the box's: found from the moving box's side.
        {"it moves onto a long trigger's far end",
         [&](Parts& p) { shift(p.parent, -6); },
         {20, 0, 0},
         {0, 0, 0.01f},
         {30, 1, 1}},
        {"its parent turns",
         [](Parts& p) {
             p.parent->GetTransform().SetEulerAngles({0, 180, 0});
         },
         {5, 0, 0},
         {5, 0, 0.01f}},
        {"its parent shrinks",
         [](Parts& p) { p.parent->GetTransform().SetLocalScale(Vec3::One() * 0.05f); },
         {0, 0, 0},
         {10, 0, 0.01f}},
        {"it goes under another parent", [](Parts& p) { p.box->Object().SetParent(p.other, false); }},
        {"its box grows",
         [](Parts& p) {
             p.box->size = {25, 1, 1};
         }},
        {"its box's centre moves",
         [](Parts& p) {
             p.box->center = {-10, 0, 0};
         }},
        {"the trigger grows",
         [](Parts& p) {
             p.zone->size = {25, 1, 1};
         }},
        {"a box beside it becomes a trigger",
         [](Parts& p) {
             p.zone->isTrigger = false;
             p.box->isTrigger = true;
             p.box->size = {25, 1, 1};
         }},
    };
    std::vector<Parts> parts;
    std::vector<TriggerWatcher*> watchers;
    LoadScene("s", [&](Scene& s) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const float z = 100.0f * static_cast<float>(i);
            Parts& p = parts.emplace_back();
            // Made first, so that its own change is older than the box's parent's.
            p.other = &s.CreateRoot("other");
            p.other->GetTransform().SetPosition({0, 0, z});
            p.zone = &AddBox(s, "zone", {0, 0, z}, 0);
            p.zone->isTrigger = true;
            p.zone->size = cases[i].triggerSize;
            watchers.push_back(&p.zone->Object().AddComponent<TriggerWatcher>());
            p.parent = &s.CreateRoot("parent");
            p.parent->GetTransform().SetPosition(cases[i].parentAt + Vec3{0, 0, z});
            p.box = &p.parent->AddChild("box").AddComponent<BoxCollider>();
            // The box's own pose is the newest change along its chain.
            p.box->GetTransform().SetLocalPosition(cases[i].boxOnParent);
        }
    });
    RunFrames(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(watchers[i]->events.empty());
        cases[i].change(parts[i]);
        RunFrames(2);
        EXPECT_EQ(watchers[i]->events, std::vector<std::string>{"enter box"});
        watchers[i]->events.clear();
    }
    RunFrames(3);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(watchers[i]->events.empty()) << cases[i].name;
}

// Two boxes that are not triggers overlap without a report; a trigger with two boxes of its
// own object reports nothing either.
TEST_F(PhysicsTest, OverlapsWithoutATriggerOrWithinOneObjectReportNothing) {
    TriggerWatcher* solid = nullptr;
    TriggerWatcher* own = nullptr;
    LoadScene("s", [&](Scene& s) {
        BoxCollider& a = AddBox(s, "solid", {0, 0, 0}, 0);
        solid = &a.Object().AddComponent<TriggerWatcher>();
        AddBox(s, "other solid", {0.5f, 0, 0}, 0);
        BoxCollider& zone = AddBox(s, "zone", {50, 0, 0}, 0);
        zone.isTrigger = true;
        zone.Object().AddComponent<BoxCollider>().center = {0.2f, 0, 0};
        own = &zone.Object().AddComponent<TriggerWatcher>();
    });
    RunFrames(2);
    EXPECT_TRUE(solid->events.empty());
    EXPECT_TRUE(own->events.empty());
}

}  // namespace
}  // namespace Quenby::Platform
