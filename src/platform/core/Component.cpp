#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/PictureChanges.h"
#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

Component::~Component() = default;

Transform& Component::GetTransform() const { return m_object->GetTransform(); }

Engine& Component::GetEngine() const { return m_object->GetEngine(); }

namespace {
std::string Unqualified(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    std::size_t cut = name.rfind("::");
    return cut == std::string::npos ? name : name.substr(cut + 2);
}
}  // namespace

const std::string& Component::ClassName() const {
    // Demangled once a class: registering and removing 10,000 entities asks for it each time.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    const std::type_info& type = typeid(*this);
    std::lock_guard lock(mutex);
    auto it = names.find(type);
    if (it == names.end()) it = names.emplace(type, Unqualified(type)).first;
    return it->second;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    PictureChanges::Note();
    m_object->NotifyEnableChange(*this);
}

bool Component::IsActiveAndEnabled() const { return m_enabled && !m_destroyed && m_object->ActiveInHierarchy(); }

void Component::Wake() {
    if (!m_noUpdate) return;
    m_noUpdate = false;
    if (m_enableNotified && !m_destroyed) GetEngine().BecameLive(*this);
}

TaskId Component::StartTask(Task task) {
    if (!m_object->ActiveInHierarchy())
        throw std::logic_error("cannot start a task on " + ClassName() + " of \"" + m_object->Name() +
                               "\": the object is inactive");
    GetEngine().AddTaskOwner(*this);
    return m_tasks.Start(std::move(task), GetEngine().FrameCount());
}

}  // namespace Quenby::Platform
