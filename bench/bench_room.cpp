// The headset room at 10,000 catalog records: the build of every page and content item, and the
// per-frame cost of the room scene (gaze device on, a category open) beside the same room with 30
// records (one page a category, the cost of what is shown) and an empty frame of the same engine.
// Each frame benchmark runs 1,000 frames an iteration; "us_per_frame" is the figure (the time
// column is per 1,000 frames).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "catalog/CatalogManager.h"
#include "framework/EntityType.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "support/ClassWideState.h"
#include "support/RoomScene.h"

namespace {

using namespace Quenby;

constexpr int kRecords = 10000;
constexpr int kFrames = 1000;
constexpr float kFrameTime = 1.0f / 90;
const char* const kCategoryTags[] = {"#live", "#livevr", "#shortfilm", "#shortfilmvr", "#zezavaz2019"};

nlohmann::ordered_json Catalog(int records = kRecords) {
    nlohmann::ordered_json contents = nlohmann::ordered_json::array();
    for (int i = 0; i < records; ++i) {
        std::vector<std::string> tags{kCategoryTags[i % 5]};
        if (i % 50 == 0) tags.push_back("#highlights");
        contents.push_back(Testing::PlatformRecord(i, "Film " + std::to_string(i), tags));
    }
    return {{"contents", contents}};
}

// A fresh engine with the room scene (or an empty one) started.
struct World {
    explicit World(bool room) {
        Platform::Log::SetConsoleEnabled(false);
        Testing::ResetClassWideState();
        GeneralData::useZephrin = true;
        GeneralData::isOnline = true;
        GeneralData::buildModality = BuildModality::Cardboard;
        engine.SetFolders(Platform::Folders::Under(std::filesystem::temp_directory_path() / "quenby-bench-room"));
        engine.RegisterScene("Bench", [this, room](Platform::Scene& scene) {
            if (room)
                manager = &Testing::BuildRoomScene(scene);
            else
                scene.CreateRoot("EntityDB").AddComponent<EntityDB>();
        });
        engine.LoadScene("Bench");
        engine.Start();
        engine.RunFrame(kFrameTime);
    }
    ~World() { Testing::ResetClassWideState(); }
    void Build() { EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::GENERIC_Create); }

    Platform::Engine engine;
    CatalogManager* manager = nullptr;
};

void BM_RoomBuild(benchmark::State& state) {
    const nlohmann::ordered_json catalog = Catalog();
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(true);
        GeneralData::jsonCatalog = catalog;
        state.ResumeTiming();
        world->Build();
        state.PauseTiming();
        // What was built: 2,000 films a category, 334 pages of six.
        state.counters["pages_per_category"] = world->manager->m_numPagesPerCategory.at(CategoryType::Live);
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RoomBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void RunFrames(benchmark::State& state, World& world) {
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) world.engine.RunFrame(kFrameTime);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_frame"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * kFrames);
}

void BM_EmptyFrame(benchmark::State& state) {
    World world(false);
    RunFrames(state, world);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_RoomFrame(benchmark::State& state) {
    World world(true);
    GeneralData::jsonCatalog = Catalog(static_cast<int>(state.range(0)));
    world.Build();
    EntityDB::SendMessage(EntityType::InputManager, "", EntityMessage::INPUTMANAGER_SetInputSystem);
    // The category Live open (at 10,000 records 2,000 films, 334 pages), the head on its first page.
    world.manager->SetFSMState(EntityState::_CATALOGMANAGER_State, EntityState::CATALOGMANAGER_Navigation);
    world.manager->ShowCategoryContents(CategoryType::Live);
    world.engine.GetInput().SetHeadRotation(Platform::Quat::Euler(-5, -21, 0));
    world.engine.RunFrame(kFrameTime);
    RunFrames(state, world);
}
BENCHMARK(BM_RoomFrame)->Arg(30)->Arg(kRecords)->Unit(benchmark::kMillisecond);

}  // namespace
