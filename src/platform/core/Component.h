#pragma once
// Base of every behaviour attached to a scene object. The frame loop calls, for components of
// active objects: Start once before the first Update, Update once per frame (in creation order),
// OnDestroy when the object is destroyed or its scene unloads. Components own their tasks.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Task.h"

namespace Quenby::Platform {

class BoxCollider;
class Engine;
class SceneObject;
class Transform;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& Object() const { return *m_object; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    // The unqualified name of the most-derived class ("CatalogManagerNoVR").
    const std::string& ClassName() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return m_started; }
    std::uint64_t CreationIndex() const { return m_creationIndex; }

    // Runs `task` up to its first wait; it then advances with the frame loop until it ends, is
    // stopped, or this component's object is destroyed or deactivated.
    TaskId StartTask(Task task);
    void StopTask(TaskId id) { m_tasks.Stop(id); }
    void StopAllTasks() { m_tasks.StopAll(); }
    std::size_t RunningTaskCount() const { return m_tasks.Count(); }

    template <typename T = Component>
    Handle<T> GetHandle() {
        return Handle<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

protected:
    virtual void Start() {}
    // Per frame while active and enabled. The base marks the component as having no per-frame
    // work, so the engine stops calling it; an override does not call the base.
    virtual void Update() { m_noUpdate = true; }
    // Off the engine's update list until Wake: for a component with nothing to do each frame
    // until something tells it (it leaves the list at the engine's next walk).
    void Sleep() { m_noUpdate = true; }
    // Back on the update list after Sleep (while active, from the next walk of the list).
    void Wake();
    virtual void OnDestroy() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnTriggerEnter(BoxCollider&) {}
    virtual void OnTriggerExit(BoxCollider&) {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class Physics;

    SceneObject* m_object = nullptr;
    std::uint64_t m_creationIndex = 0;
    bool m_enabled = true;
    bool m_started = false;
    bool m_destroyed = false;
    // Whether OnEnable was the last of OnEnable/OnDisable delivered.
    bool m_enableNotified = false;
    // The engine's bookkeeping: in its update list, in its list of task owners, and whether
    // Update turned out to be the base one.
    bool m_inUpdateList = false;
    bool m_inTaskOwners = false;
    bool m_noUpdate = false;
    TaskList m_tasks;
};

}  // namespace Quenby::Platform
