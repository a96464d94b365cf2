#pragma once
// The frame loop, the scenes and the services of the engine layer. One engine exists at a time;
// system code reaches it through Engine::Instance(). A runtime (headless or window) feeds it input
// and calls RunFrame once per frame with the frame time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameWaker.h"
#include "platform/core/Handle.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Task.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/services/Clipboard.h"
#include "platform/services/DeepLinkListener.h"
#include "platform/services/DeviceProfile.h"
#include "platform/services/Folders.h"
#include "platform/services/GroupLink.h"
#include "platform/services/PushService.h"
#include "platform/services/ScreenSettings.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/StoredSettings.h"
#include "platform/services/TextResources.h"
#include "platform/services/XRDevice.h"

namespace Quenby::Platform {

class Component;
class FilmSpatialSound;
class FramePump;
class Scene;
class SceneObject;
class ScreenCapture;
class VideoBackend;

using SceneBuilder = std::function<void(Scene&)>;
// Makes the decoder of one video player (see VideoPlayer).
using VideoBackendFactory = std::function<std::unique_ptr<VideoBackend>()>;
// Makes the head-turned sound of one film with an ambisonic track (see VideoPlayer).
using FilmSoundFactory = std::function<std::unique_ptr<FilmSpatialSound>()>;

enum class SceneLoadMode { Replace, Background };

class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine in charge; throws std::logic_error when there is none.
    static Engine& Instance();
    static bool Exists();

    // Scenes by name.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return m_builders.contains(name); }
    // Takes effect at the scene-change step of the current frame (or at Start before the first).
    // Replace unloads every loaded scene first; objects kept across scene changes survive.
    void LoadScene(const std::string& name, SceneLoadMode mode = SceneLoadMode::Replace);
    void UnloadScene(const std::string& name);
    bool IsSceneLoaded(const std::string& name) const;
    Scene* GetScene(const std::string& name) const;
    // The scene new root objects go to: the last one loaded.
    Scene& ActiveScene();
    // The first active object named `name` in any loaded scene (kept objects included).
    SceneObject* FindObject(const std::string& name) const;
    // Visits every active object of the loaded scenes (kept objects last), depth first. The child
    // lists are read in place (each frame's draw walks every object): the visitor must not add,
    // move or remove objects.
    void VisitActiveObjects(const std::function<void(SceneObject&)>& visitor) const;
    // Applies the scene loads asked for before the first frame.
    void Start();

    // One frame: sample input, start new components, update, notifications, tasks, draw,
    // end-of-frame tasks, scene changes, destroyed objects leave.
    void RunFrame(float deltaTime);
    std::uint64_t FrameCount() const { return m_frameCount; }
    float DeltaTime() const { return m_deltaTime; }
    float Time() const { return m_time; }
    // When the current frame began, in wall time (services that wait within a frame measure from it).
    std::chrono::steady_clock::time_point FrameStartTime() const { return m_frameStart; }

    // Ends the application after the current frame.
    void Quit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }

    void SetInputSampler(std::function<void(Engine&)> sampler) { m_inputSampler = std::move(sampler); }
    void SetDrawer(std::function<void(Engine&)> drawer) { m_drawer = std::move(drawer); }
    void AddFramePump(FramePump& pump);
    void RemoveFramePump(FramePump& pump);

    Input& GetInput() { return m_input; }
    Physics& GetPhysics() { return m_physics; }
    ScreenSettings& GetScreen() { return m_screen; }
    DeviceProfile& GetDevice() { return m_device; }
    void SetDevice(DeviceProfile device) { m_device = std::move(device); }
    Folders& GetFolders() { return m_folders; }
    // Creates the folders and opens the stored settings at their settings file; until then the
    // engine reads and writes no file (settings are held in memory).
    void SetFolders(Folders folders);
    StoredSettings& GetSettings() { return *m_settings; }
    TextResources& GetTextResources() { return m_textResources; }
    XRDevice& GetXRDevice() { return m_xr; }
    // The orientation the screen shows: landscape while a headset is loaded (its screen lies
    // across the eyes), otherwise the one the application asks for.
    ScreenOrientation ShownOrientation() const;
    DeepLinkListener& GetDeepLinks() { return m_deepLinks; }
    // The renderer's reader of the frame's pixels; none (nullptr) without a renderer. The engine
    // does not own it.
    void SetScreenCapture(ScreenCapture* capture) { m_screenCapture = capture; }
    ScreenCapture* GetScreenCapture() const { return m_screenCapture; }
    // What makes the video players' decoders; none: a player's Load fails and says so.
    void SetVideoBackendFactory(VideoBackendFactory factory) { m_videoBackends = std::move(factory); }
    const VideoBackendFactory& GetVideoBackendFactory() const { return m_videoBackends; }
    // What plays films' ambisonic tracks turned by the head; none (spatial sound off, or a run
    // without sound): the video decoder plays every track as it is.
    void SetFilmSoundFactory(FilmSoundFactory factory) { m_filmSounds = std::move(factory); }
    const FilmSoundFactory& GetFilmSoundFactory() const { return m_filmSounds; }
    // Work handed over from other threads, run in the notification step.
    MainThreadQueue& GetMainThread() { return m_mainThread; }
    // What background services call to wake a runtime sleeping between frames (any thread). A
    // service keeps its share, since its thread may still finish a transfer after the engine is gone.
    FrameWaker& GetWaker() { return *m_waker; }
    std::shared_ptr<FrameWaker> ShareWaker() { return m_waker; }
    // In memory until a runtime sets the desktop's.
    Clipboard& GetClipboard() { return *m_clipboard; }
    void SetClipboard(std::unique_ptr<Clipboard> clipboard) { m_clipboard = std::move(clipboard); }
    // Our own share layer (ClipboardShareSheet) unless one is set.
    ShareSheet& GetShareSheet() { return *m_shareSheet; }
    void SetShareSheet(std::unique_ptr<ShareSheet> sheet) { m_shareSheet = std::move(sheet); }
    // NoPushService unless a backend is set.
    PushService& GetPushService() { return *m_pushService; }
    void SetPushService(std::unique_ptr<PushService> service) { m_pushService = std::move(service); }
    // NoGroupLink unless a backend is set.
    GroupLink& GetGroupLink() { return *m_groupLink; }
    void SetGroupLink(std::unique_ptr<GroupLink> link) { m_groupLink = std::move(link); }

private:
    friend class Component;
    friend class SceneObject;

    enum class SceneOp { Load, LoadBackground, Unload };
    struct PendingSceneChange {
        SceneOp op;
        std::string name;
    };

    void Register(const std::shared_ptr<Component>& component);
    void RequestDestroy(Handle<SceneObject> object);
    void Keep(SceneObject& root);

    void SampleInput();
    void StartNewComponents();
    void UpdateComponents();
    void CollectNotifications();
    void AdvanceTasks(TaskWait wait);
    void Draw();
    void ApplySceneChanges();
    void RemoveDestroyedObjects();

    void LoadNow(const std::string& name);
    void UnloadNow(const std::string& name);
    void DestroyNow(SceneObject& object);
    // The frame loop's lists: components that became active and enabled and have not started;
    // those that may have per-frame work; those with tasks. Each holds only what its step needs,
    // so inactive objects and components without per-frame work cost a frame nothing.
    friend class Component;
    friend class SceneObject;
    void BecameLive(Component& component);
    void AddTaskOwner(Component& component);
    // An entry of those lists, with the creation index kept beside it so that ordering needs no
    // lock of the component.
    struct Listed {
        std::uint64_t creation;
        std::weak_ptr<Component> component;
    };
    using ComponentList = std::vector<Listed>;
    static void SortByCreation(ComponentList& list);
    // Adds `component` at the end, noting in `unsorted` when that broke the creation order.
    static void Enlist(ComponentList& list, Component& component, bool& unsorted);

    std::map<std::string, SceneBuilder> m_builders;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_keptScene;
    std::vector<PendingSceneChange> m_pendingSceneChanges;

    ComponentList m_toStart;
    ComponentList m_toUpdate;
    ComponentList m_taskOwners;
    bool m_toUpdateUnsorted = false;
    bool m_taskOwnersUnsorted = false;
    std::uint64_t m_nextCreationIndex = 1;
    std::vector<Handle<SceneObject>> m_destroyRequests;

    std::uint64_t m_frameCount = 0;
    float m_deltaTime = 0;
    float m_time = 0;
    std::chrono::steady_clock::time_point m_frameStart = std::chrono::steady_clock::now();
    bool m_quitRequested = false;

    std::function<void(Engine&)> m_inputSampler;
    std::function<void(Engine&)> m_drawer;
    std::vector<FramePump*> m_pumps;

    Input m_input;
    Physics m_physics;
    ScreenSettings m_screen;
    DeviceProfile m_device;
    Folders m_folders;
    std::unique_ptr<StoredSettings> m_settings;
    ScreenCapture* m_screenCapture = nullptr;
    VideoBackendFactory m_videoBackends;
    FilmSoundFactory m_filmSounds;
    TextResources m_textResources;
    XRDevice m_xr;
    DeepLinkListener m_deepLinks;
    std::shared_ptr<FrameWaker> m_waker = std::make_shared<FrameWaker>();
    MainThreadQueue m_mainThread;
    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<ShareSheet> m_shareSheet;
    std::unique_ptr<PushService> m_pushService;
    std::unique_ptr<GroupLink> m_groupLink = std::make_unique<NoGroupLink>();
};

}  // namespace Quenby::Platform
