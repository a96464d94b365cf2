#include "platform/core/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/PictureChanges.h"
#include "platform/core/Scene.h"

namespace Quenby::Platform {

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

SceneObject::~SceneObject() {
    // Children go first, then this object's components, each with its tasks.
    m_children.clear();
    m_components.clear();
}

Engine& SceneObject::GetEngine() const { return m_scene->GetEngine(); }

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    NotifyHierarchyChange();
}

SceneObject& SceneObject::AddChild(std::string name) {
    auto child = std::make_shared<SceneObject>(*m_scene, std::move(name));
    child->m_parent = this;
    m_children.push_back(child);
    return *child;
}

std::shared_ptr<SceneObject> SceneObject::Detach() {
    if (!m_parent) return m_scene->RemoveRoot(*this);
    auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    std::shared_ptr<SceneObject> self = *it;
    siblings.erase(it);
    m_parent = nullptr;
    PictureChanges::Note();
    return self;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    for (SceneObject* p = parent; p; p = p->m_parent)
        if (p == this) throw std::logic_error("cannot move \"" + Path() + "\" under its own descendant");
    Vec3 position = m_transform.Position();
    Quat rotation = m_transform.Rotation();
    Vec3 scale = m_transform.LossyScale();
    std::shared_ptr<SceneObject> self = Detach();
    if (parent) {
        if (parent->m_scene != m_scene) SetSceneRecursive(*parent->m_scene);
        m_parent = parent;
        parent->m_children.push_back(self);
    } else {
        m_scene->AddRoot(self);
    }
    if (worldPositionStays) {
        m_transform.SetPosition(position);
        m_transform.SetRotation(rotation);
        Vec3 parentScale = parent ? parent->m_transform.LossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        m_transform.SetLocalScale(
            {div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)});
    }
    // Under its new parent its world pose may differ (and is found along another chain).
    m_transform.Moved();
    NotifyHierarchyChange();
}

std::size_t SceneObject::SiblingIndex() const {
    const auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    std::size_t from = SiblingIndex();
    std::shared_ptr<SceneObject> self = siblings[from];
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), self);
    PictureChanges::Note();
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        std::size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& child : current->m_children)
            if (child->m_name == segment) {
                next = child.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

SceneObject* SceneObject::FindInSubtree(std::string_view name) {
    if (m_name == name) return this;
    for (const auto& child : m_children)
        if (SceneObject* found = child->FindInSubtree(name)) return found;
    return nullptr;
}

SceneObject& SceneObject::Instantiate(const Prefab& prefab, SceneObject& parent, bool worldPositionStays) {
    SceneObject& object = parent.AddChild(prefab.name);
    Transform& t = object.GetTransform();
    if (worldPositionStays) {
        t.SetPosition(prefab.position);
        t.SetRotation(prefab.rotation);
    } else {
        t.SetLocalPosition(prefab.position);
        t.SetLocalRotation(prefab.rotation);
    }
    t.SetLocalScale(prefab.scale);
    if (prefab.build) prefab.build(object);
    return object;
}

void SceneObject::Destroy() {
    if (m_destroyRequested) return;
    m_destroyRequested = true;
    GetEngine().RequestDestroy(GetHandle());
}

void SceneObject::KeepAcrossSceneChanges() {
    SceneObject* root = this;
    while (root->m_parent) root = root->m_parent;
    GetEngine().Keep(*root);
}

std::string SceneObject::Path() const { return m_parent ? m_parent->Path() + "/" + m_name : m_name; }

void SceneObject::Visit(const std::function<void(SceneObject&)>& visitor, bool includeInactive) {
    VisitSubtree([&](SceneObject& o) {
        if (!includeInactive && !o.m_activeSelf) return false;
        visitor(o);
        return true;
    });
}

template <typename F>
void SceneObject::VisitSubtree(F&& visit) {
    // Depth first, each object before its children, on one stack for the whole subtree instead of
    // a copied child list per object. An object's children are taken after it was visited (the
    // visitor may add, move or remove some); the stack keeps the ones taken alive.
    std::vector<std::shared_ptr<SceneObject>> pending{shared_from_this()};
    while (!pending.empty()) {
        std::shared_ptr<SceneObject> o = std::move(pending.back());
        pending.pop_back();
        if (visit(*o)) pending.insert(pending.end(), o->m_children.rbegin(), o->m_children.rend());
    }
}

void SceneObject::Attach(std::shared_ptr<Component> component) {
    component->m_object = this;
    m_components.push_back(component);
    PictureChanges::Note();
    GetEngine().Register(component);
    NotifyEnableChange(*component);
}

void SceneObject::NotifyEnableChange(Component& c) {
    bool live = c.IsActiveAndEnabled();
    if (live == c.m_enableNotified) return;
    c.m_enableNotified = live;
    if (live) {
        GetEngine().BecameLive(c);
        Guard([&] { c.OnEnable(); });
    } else {
        Guard([&] { c.OnDisable(); });
        if (!ActiveInHierarchy()) c.StopAllTasks();
    }
}

void SceneObject::NotifyHierarchyChange() {
    PictureChanges::Note();
    // Below this object, a subtree switched off by its own root was not live before and is not
    // now: it is passed over. By index: a hook may add components (they are told too), none goes.
    VisitSubtree([this](SceneObject& o) {
        if (&o != this && !o.m_activeSelf) return false;
        for (std::size_t i = 0; i < o.m_components.size(); ++i) o.NotifyEnableChange(*o.m_components[i]);
        return true;
    });
}

void SceneObject::SetSceneRecursive(Scene& scene) {
    VisitSubtree([&](SceneObject& o) {
        o.m_scene = &scene;
        return true;
    });
}

void SceneObject::RunDestroyHooks() {
    // Each object before its children (taken after its hooks ran: a hook may add or move some).
    VisitSubtree([](SceneObject& o) {
        // By index: a hook may add components (they go too); none is removed before the object.
        for (std::size_t i = 0; i < o.m_components.size(); ++i) {
            Component* c = o.m_components[i].get();
            if (c->m_destroyed) continue;
            if (c->m_enableNotified) {
                c->m_enableNotified = false;
                Guard([&] { c->OnDisable(); });
            }
            c->m_destroyed = true;
            Guard([&] { c->OnDestroy(); });
            c->StopAllTasks();
        }
        return true;
    });
}

}  // namespace Quenby::Platform
