#include "platform/ui/EventSystem.h"

#include <vector>

#include "platform/core/ComponentCast.h"
#include "platform/core/EnabledList.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIHitTest.h"

namespace Quenby::Platform {

namespace {
EnabledList<EventSystem>& TheList() {
    static EnabledList<EventSystem> list;
    return list;
}

// Calls `event` on every live pointer handler of `target`.
template <typename F>
void Send(SceneObject* target, F&& event) {
    if (!target) return;
    auto components = target->Components();
    for (const auto& c : components)
        if (auto* handler = ComponentCast<PointerHandler>(c.get()); handler && c->IsActiveAndEnabled()) event(*handler);
}
}  // namespace

EventSystem* EventSystem::Current() {
    auto live = TheList().Live();
    return live.empty() ? nullptr : live.back();
}

void EventSystem::OnEnable() { TheList().Add(*this); }

void EventSystem::OnDisable() { TheList().Remove(*this); }

EventSystem::PointerSample EventSystem::SamplePointer() const {
    const Input& input = GetEngine().GetInput();
    PointerSample s;
    if (input.TouchCount() > 0) {
        const Touch& touch = input.GetTouch(0);
        s.present = true;
        s.position = touch.position;
        s.down = touch.phase == TouchPhase::Began;
        s.up = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        s.canceled = touch.phase == TouchPhase::Canceled;
    } else if (GetEngine().GetDevice().category == "Desktop") {
        s.present = true;
        s.position = input.PointerPosition();
        s.down = input.PointerButtonDown(0);
        s.up = input.PointerButtonUp(0);
    }
    return s;
}

void EventSystem::SetCustomRay(const Ray& ray) {
    m_customRay = ray;
    m_rayFresh = true;
    SelectAlongRay();
}

void EventSystem::SelectAlongRay() {
    auto hit = UIHitTest::AlongRay(GetEngine(), *m_customRay);
    Select(hit ? UIHitTest::TargetOf(hit->object) : nullptr);
}

void EventSystem::Update() {
    Engine& engine = GetEngine();
    if (m_customRay) {
        // A ray set since the last update has just been looked along; a ray left alone is looked
        // along again, since what lies on it may have moved.
        if (!m_rayFresh) SelectAlongRay();
        m_rayFresh = false;
        return;
    }
    PointerSample s = SamplePointer();
    SceneObject* target = nullptr;
    if (s.present)
        if (auto hit = UIHitTest::AtScreenPoint(engine, s.position)) target = UIHitTest::TargetOf(hit->object);
    Select(target);
    if (s.down) Press(target, s.position);
    if (m_pressing && !m_dragging && (s.position - m_pressPosition).Length() > static_cast<float>(pixelDragThreshold))
        m_dragging = true;
    if (s.up || (m_pressing && !s.present)) Release(target, s.canceled || !s.present);
}

void EventSystem::Select(SceneObject* target) {
    SceneObject* previous = m_selected.Get();
    if (previous == target) return;
    m_selected = target ? target->GetHandle() : Handle<SceneObject>();
    Send(previous, [](PointerHandler& h) { h.OnPointerExit(); });
    Send(target, [](PointerHandler& h) { h.OnPointerEnter(); });
}

void EventSystem::Press(SceneObject* target, Vec2 position) {
    if (InputField* focused = InputField::Focused(); focused && &focused->Object() != target)
        focused->DeactivateInputField();
    m_pressed = target ? target->GetHandle() : Handle<SceneObject>();
    m_pressing = true;
    m_pressPosition = position;
    m_dragging = false;
    Send(target, [](PointerHandler& h) { h.OnPointerDown(); });
}

void EventSystem::Release(SceneObject* target, bool canceled) {
    SceneObject* pressed = m_pressed.Get();
    bool click = !canceled && !m_dragging && pressed && pressed == target;
    m_pressing = false;
    m_pressed.Reset();
    Send(pressed, [](PointerHandler& h) { h.OnPointerUp(); });
    if (click) Send(pressed, [](PointerHandler& h) { h.OnPointerClick(); });
}

}  // namespace Quenby::Platform
