#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/PictureChanges.h"
#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

Scene::~Scene() = default;

SceneObject& Scene::CreateRoot(std::string name) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    m_roots.push_back(object);
    return *object;
}

void Scene::AddRoot(std::shared_ptr<SceneObject> object) {
    object->m_parent = nullptr;
    object->SetSceneRecursive(*this);
    m_roots.push_back(std::move(object));
    PictureChanges::Note();
}

std::shared_ptr<SceneObject> Scene::RemoveRoot(SceneObject& object) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r.get() == &object; });
    if (it == m_roots.end()) return nullptr;
    std::shared_ptr<SceneObject> removed = *it;
    m_roots.erase(it);
    PictureChanges::Note();
    return removed;
}

SceneObject* Scene::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& root : m_roots) {
        if (root->Name() != first) continue;
        if (slash == std::string_view::npos) return root.get();
        return root->Find(path.substr(slash + 1));
    }
    return nullptr;
}

SceneObject* Scene::FindAnywhere(std::string_view name) const {
    for (const auto& root : m_roots)
        if (SceneObject* found = root->FindInSubtree(name)) return found;
    return nullptr;
}

}  // namespace Quenby::Platform
