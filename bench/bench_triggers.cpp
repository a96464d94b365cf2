// Trigger volumes among many colliders: a trigger box slides along a row of boxes that never
// overlap one another, so each frame it enters and leaves one of them. The frame's cost beside
// the same row of 30 boxes: the broad phase should make it follow what overlaps, not the square
// of the colliders. Argument: the number of boxes in the row.

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"

namespace {

using namespace Quenby::Platform;

constexpr float kFrameTime = 1.0f / 60;

void BM_TriggerFrame(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    Engine engine;
    SceneObject* mover = nullptr;
    engine.RegisterScene("Row", [&](Scene& scene) {
        for (int i = 0; i < boxes; ++i) {
            SceneObject& box = scene.CreateRoot("box");
            box.GetTransform().SetPosition({2.0f * static_cast<float>(i), 0, 0});
            box.AddComponent<BoxCollider>();
        }
        mover = &scene.CreateRoot("trigger");
        mover->AddComponent<BoxCollider>().isTrigger = true;
    });
    engine.LoadScene("Row");
    engine.Start();
    engine.RunFrame(kFrameTime);
    float x = 0;
    for (auto _ : state) {
        x = x + 0.25f > 2.0f * static_cast<float>(boxes) ? 0 : x + 0.25f;
        mover->GetTransform().SetPosition({x, 0, 0});
        engine.RunFrame(kFrameTime);
    }
}
BENCHMARK(BM_TriggerFrame)->Arg(30)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
