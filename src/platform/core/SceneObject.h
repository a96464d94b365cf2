#pragma once
// A named node of a scene: active flag, ordered children, a transform and components. Parents own
// their children and a scene owns its root objects; Destroy takes effect at the end of the frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace Quenby::Platform {

class Engine;
class Scene;

// A template of objects: `build` fills a freshly made object (components, children) each time
// the template is instantiated.
struct Prefab {
    std::string name;
    std::function<void(SceneObject&)> build;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    SceneObject* Parent() const { return m_parent; }
    std::size_t ChildCount() const { return m_children.size(); }
    SceneObject& Child(std::size_t index) const { return *m_children.at(index); }
    SceneObject& AddChild(std::string name);
    // Moves this object under `parent` (nullptr: a root of its scene), as its last child.
    // With `worldPositionStays` the world position and rotation are kept, otherwise the local ones.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    // The first direct child named `name`, or a path of names separated by "/".
    SceneObject* Find(std::string_view path) const;
    // The first object of this subtree (itself included) named `name`, depth first.
    SceneObject* FindInSubtree(std::string_view name);

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyed) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> found;
        Visit(
            [&](SceneObject& o) {
                for (const auto& c : o.m_components)
                    if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyed) found.push_back(t);
            },
            includeInactive);
        return found;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return m_components; }

    // Makes a copy of `prefab` as the last child of `parent`.
    static SceneObject& Instantiate(const Prefab& prefab, SceneObject& parent, bool worldPositionStays = false);

    // Asks for this object and its subtree to be destroyed at the end of the frame.
    void Destroy();
    bool DestroyRequested() const { return m_destroyRequested; }
    // Keeps this object's whole hierarchy (from its root) across replacing scene loads.
    void KeepAcrossSceneChanges();

    Scene& GetScene() const { return *m_scene; }
    Engine& GetEngine() const;
    Handle<SceneObject> GetHandle() { return Handle<SceneObject>(shared_from_this()); }
    // "Root/Child/Object", for messages a person reads.
    std::string Path() const;

    // Visits this object and its subtree depth first; inactive subtrees only with `includeInactive`.
    void Visit(const std::function<void(SceneObject&)>& visitor, bool includeInactive = true);

private:
    friend class Component;
    friend class Engine;
    friend class Scene;

    void Attach(std::shared_ptr<Component> component);
    void NotifyEnableChange(Component& component);
    void NotifyHierarchyChange();
    // Calls `visit` on this object and its subtree depth first; it returns whether to go below.
    template <typename F>
    void VisitSubtree(F&& visit);
    void SetSceneRecursive(Scene& scene);
    std::shared_ptr<SceneObject> Detach();
    void RunDestroyHooks();

    Scene* m_scene;
    std::string m_name;
    bool m_activeSelf = true;
    bool m_destroyRequested = false;
    SceneObject* m_parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> m_children;
    std::vector<std::shared_ptr<Component>> m_components;
    Transform m_transform;
};

}  // namespace Quenby::Platform
