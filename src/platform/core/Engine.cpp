#include "platform/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/FramePump.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/core/PictureChanges.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/ClipboardShareSheet.h"

namespace Quenby::Platform {

namespace {
Engine* g_instance = nullptr;
constexpr const char* kKeptSceneName = "DontDestroyOnLoad";
}  // namespace

Engine::Engine()
    : m_keptScene(std::make_unique<Scene>(*this, kKeptSceneName)),
      m_device(DeviceProfile::For(DeviceKind::Phone)),
      m_folders(Folders::FromEnvironment()),
      // No file is opened before SetFolders says where the files live.
      m_settings(std::make_unique<StoredSettings>()) {
    if (g_instance) throw std::logic_error("a second engine was created while one is running");
    g_instance = this;
    m_input.SetGyroscopePresent(m_device.gyroscope);
    AddFramePump(m_deepLinks);
    AddFramePump(m_mainThread);
    m_clipboard = std::make_unique<MemoryClipboard>();
    m_shareSheet = std::make_unique<ClipboardShareSheet>(*this);
    m_pushService = std::make_unique<NoPushService>();
}

Engine::~Engine() {
    // Every object's destroy hooks run while the engine and its services still exist.
    for (auto it = m_scenes.rbegin(); it != m_scenes.rend(); ++it)
        for (std::size_t i = 0; i < (*it)->RootCount(); ++i) (*it)->Root(i).RunDestroyHooks();
    for (std::size_t i = 0; i < m_keptScene->RootCount(); ++i) m_keptScene->Root(i).RunDestroyHooks();
    m_scenes.clear();
    m_keptScene.reset();
    g_instance = nullptr;
}

Engine& Engine::Instance() {
    if (!g_instance) throw std::logic_error("no engine is running");
    return *g_instance;
}

bool Engine::Exists() { return g_instance != nullptr; }

void Engine::SetFolders(Folders folders) {
    folders.Create();
    m_folders = std::move(folders);
    m_settings = std::make_unique<StoredSettings>(m_folders.settingsFile);
}

ScreenOrientation Engine::ShownOrientation() const {
    return m_xr.LoadedDeviceName() != XRDevice::kNone ? ScreenOrientation::LandscapeLeft : m_screen.orientation;
}

// ---- scenes ----

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { m_builders[name] = std::move(builder); }

void Engine::LoadScene(const std::string& name, SceneLoadMode mode) {
    if (!HasScene(name)) throw std::invalid_argument("no scene named \"" + name + "\" is registered");
    m_pendingSceneChanges.push_back({mode == SceneLoadMode::Replace ? SceneOp::Load : SceneOp::LoadBackground, name});
}

void Engine::UnloadScene(const std::string& name) { m_pendingSceneChanges.push_back({SceneOp::Unload, name}); }

bool Engine::IsSceneLoaded(const std::string& name) const { return GetScene(name) != nullptr; }

Scene* Engine::GetScene(const std::string& name) const {
    for (const auto& scene : m_scenes)
        if (scene->Name() == name) return scene.get();
    return nullptr;
}

Scene& Engine::ActiveScene() {
    if (m_scenes.empty()) throw std::logic_error("no scene is loaded");
    return *m_scenes.back();
}

namespace {
void VisitActiveInPlace(SceneObject& object, const std::function<void(SceneObject&)>& visitor) {
    if (!object.ActiveSelf()) return;
    visitor(object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) VisitActiveInPlace(object.Child(i), visitor);
}
}  // namespace

void Engine::VisitActiveObjects(const std::function<void(SceneObject&)>& visitor) const {
    auto visit = [&](Scene& scene) {
        for (std::size_t i = 0; i < scene.RootCount(); ++i) VisitActiveInPlace(scene.Root(i), visitor);
    };
    for (const auto& scene : m_scenes) visit(*scene);
    visit(*m_keptScene);
}

SceneObject* Engine::FindObject(const std::string& name) const {
    SceneObject* found = nullptr;
    auto search = [&](Scene& scene) {
        for (std::size_t i = 0; i < scene.RootCount() && !found; ++i)
            scene.Root(i).Visit(
                [&](SceneObject& o) {
                    if (!found && o.Name() == name && o.ActiveInHierarchy()) found = &o;
                },
                false);
    };
    for (const auto& scene : m_scenes) search(*scene);
    if (!found) search(*m_keptScene);
    return found;
}

void Engine::Start() { ApplySceneChanges(); }

void Engine::LoadNow(const std::string& name) {
    auto scene = std::make_unique<Scene>(*this, name);
    Scene& ref = *scene;
    m_scenes.push_back(std::move(scene));
    if (Guard([&] { m_builders.at(name)(ref); }))
        Log::Line("scene loaded: " + name);
    else
        Log::Line("scene " + name + " is loaded incomplete: its set-up failed");
}

void Engine::UnloadNow(const std::string& name) {
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s->Name() == name; });
    if (it == m_scenes.end()) return;
    Scene& scene = **it;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) scene.Root(i).RunDestroyHooks();
    std::unique_ptr<Scene> gone = std::move(*it);
    m_scenes.erase(it);
    gone.reset();
    PictureChanges::Note();
    Log::Line("scene unloaded: " + name);
}

void Engine::Keep(SceneObject& root) {
    if (&root.GetScene() == m_keptScene.get()) return;
    std::shared_ptr<SceneObject> object = root.GetScene().RemoveRoot(root);
    if (object) m_keptScene->AddRoot(std::move(object));
}

// ---- components and objects ----

void Engine::Register(const std::shared_ptr<Component>& component) {
    component->m_creationIndex = m_nextCreationIndex++;
}

void Engine::BecameLive(Component& component) {
    if (!component.m_started) m_toStart.push_back({component.m_creationIndex, component.weak_from_this()});
    if (!component.m_inUpdateList && !component.m_noUpdate) {
        component.m_inUpdateList = true;
        Enlist(m_toUpdate, component, m_toUpdateUnsorted);
    }
}

void Engine::AddTaskOwner(Component& component) {
    if (component.m_inTaskOwners) return;
    component.m_inTaskOwners = true;
    Enlist(m_taskOwners, component, m_taskOwnersUnsorted);
}

void Engine::Enlist(ComponentList& list, Component& component, bool& unsorted) {
    // Appended; the list is sorted before its next walk only when this broke the order.
    if (!list.empty() && list.back().creation > component.m_creationIndex) unsorted = true;
    list.push_back({component.m_creationIndex, component.weak_from_this()});
}

void Engine::SortByCreation(ComponentList& list) {
    std::erase_if(list, [](const Listed& l) { return l.component.expired(); });
    std::stable_sort(list.begin(), list.end(),
                     [](const Listed& a, const Listed& b) { return a.creation < b.creation; });
}

void Engine::RequestDestroy(Handle<SceneObject> object) { m_destroyRequests.push_back(std::move(object)); }

void Engine::DestroyNow(SceneObject& object) {
    object.RunDestroyHooks();
    std::shared_ptr<SceneObject> detached = object.Detach();
    detached.reset();
}

void Engine::AddFramePump(FramePump& pump) { m_pumps.push_back(&pump); }

void Engine::RemoveFramePump(FramePump& pump) { std::erase(m_pumps, &pump); }

// ---- the frame ----

void Engine::RunFrame(float deltaTime) {
    m_frameStart = std::chrono::steady_clock::now();
    ++m_frameCount;
    m_deltaTime = deltaTime;
    m_time += deltaTime;

    SampleInput();
    StartNewComponents();
    UpdateComponents();
    m_physics.UpdateTriggers();
    CollectNotifications();
    AdvanceTasks(TaskWait::NextFrame);
    Draw();
    AdvanceTasks(TaskWait::EndOfFrame);
    ApplySceneChanges();
    RemoveDestroyedObjects();
}

void Engine::SampleInput() {
    m_input.BeginFrame();
    m_xr.BeginFrame();
    if (m_inputSampler) Guard([&] { m_inputSampler(*this); });
}

void Engine::StartNewComponents() {
    // In creation order; components made active by a start hook start in the same step, after
    // those before them.
    SortByCreation(m_toStart);
    for (std::size_t i = 0; i < m_toStart.size(); ++i) {
        std::shared_ptr<Component> c = m_toStart[i].component.lock();
        if (!c || c->m_started || c->m_destroyed || !c->IsActiveAndEnabled()) continue;
        c->m_started = true;
        Guard([&] { c->Start(); });
    }
    // Those passed over (switched off again) come back when they next become active.
    m_toStart.clear();
}

void Engine::UpdateComponents() {
    if (m_toUpdateUnsorted) SortByCreation(m_toUpdate);
    m_toUpdateUnsorted = false;
    // By index: an update may make more components active, which join at the end.
    for (std::size_t i = 0; i < m_toUpdate.size(); ++i) {
        std::shared_ptr<Component> c = m_toUpdate[i].component.lock();
        if (!c) continue;
        if (c->m_destroyed || !c->m_enableNotified || c->m_noUpdate) {
            // Out of the list until it becomes active again.
            c->m_inUpdateList = false;
            m_toUpdate[i].component.reset();
            continue;
        }
        if (c->m_started) Guard([&] { c->Update(); });
    }
    std::erase_if(m_toUpdate, [](const Listed& l) { return l.component.expired(); });
}

void Engine::CollectNotifications() {
    auto pumps = m_pumps;
    for (FramePump* pump : pumps)
        if (std::find(m_pumps.begin(), m_pumps.end(), pump) != m_pumps.end()) Guard([&] { pump->Poll(); });
}

void Engine::AdvanceTasks(TaskWait wait) {
    if (m_taskOwnersUnsorted) SortByCreation(m_taskOwners);
    m_taskOwnersUnsorted = false;
    for (std::size_t i = 0; i < m_taskOwners.size(); ++i) {
        std::shared_ptr<Component> c = m_taskOwners[i].component.lock();
        if (!c) continue;
        if (c->m_destroyed || c->m_tasks.Empty()) {
            c->m_inTaskOwners = false;
            m_taskOwners[i].component.reset();
            continue;
        }
        c->m_tasks.Advance(wait, m_frameCount);
    }
    std::erase_if(m_taskOwners, [](const Listed& l) { return l.component.expired(); });
}

void Engine::Draw() {
    if (m_drawer) Guard([&] { m_drawer(*this); });
}

void Engine::ApplySceneChanges() {
    // Loads asked for by the builders of this step wait for the next frame.
    auto changes = std::move(m_pendingSceneChanges);
    m_pendingSceneChanges.clear();
    for (const auto& change : changes) {
        switch (change.op) {
            case SceneOp::Load: {
                std::vector<std::string> loaded;
                for (const auto& scene : m_scenes) loaded.push_back(scene->Name());
                for (const auto& name : loaded) UnloadNow(name);
                LoadNow(change.name);
                break;
            }
            case SceneOp::LoadBackground:
                LoadNow(change.name);
                break;
            case SceneOp::Unload:
                UnloadNow(change.name);
                break;
        }
    }
}

void Engine::RemoveDestroyedObjects() {
    auto requests = std::move(m_destroyRequests);
    m_destroyRequests.clear();
    for (const auto& handle : requests)
        if (SceneObject* object = handle.Get()) DestroyNow(*object);
    if (!requests.empty()) PictureChanges::Note();
}

}  // namespace Quenby::Platform
