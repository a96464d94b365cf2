#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Quenby::Platform {

namespace {
// How far the content follows a finger dragging it `overshoot` beyond an end of a view `size`
// long: less and less, never more than the view.
float RubberBand(float overshoot, float size) {
    if (size <= 0) return 0;
    return (1 - 1 / (std::fabs(overshoot) * 0.55f / size + 1)) * size * (overshoot < 0 ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::Viewport() const { return Object().GetComponent<RectTransform>(); }

float ScrollRect::Length(const RectTransform& rect) const {
    const Vec2 size = rect.Size();
    return axis == ScrollAxis::Vertical ? size.y : size.x;
}

float ScrollRect::Position() const {
    RectTransform* rect = content.Get();
    if (!rect) return 0;
    return axis == ScrollAxis::Vertical ? rect->offsetMax->y : -rect->offsetMin->x;
}

float ScrollRect::MaxPosition() const {
    RectTransform* rect = content.Get();
    RectTransform* view = Viewport();
    if (!rect || !view) return 0;
    return std::max(0.0f, Length(*rect) - Length(*view));
}

float ScrollRect::Overshoot(float position) const {
    if (position < 0) return position;
    float max = MaxPosition();
    return position > max ? position - max : 0;
}

void ScrollRect::SetPosition(float position) {
    RectTransform* rect = content.Get();
    if (!rect) return;
    const float by = position - Position();
    rect->Translate(axis == ScrollAxis::Vertical ? Vec2{0, by} : Vec2{-by, 0});
}

float ScrollRect::UnitsPerPixel() const {
    RectTransform* view = Viewport();
    const Vec3 lossy = view ? view->GetTransform().LossyScale() : Vec3::One();
    const float scale = axis == ScrollAxis::Vertical ? lossy.y : lossy.x;
    return scale > 0 ? 1 / scale : 1;
}

bool ScrollRect::ContainsScreenPoint(Vec2 screen) const {
    RectTransform* view = Viewport();
    if (!view) return false;
    auto corners = view->WorldCorners();
    return screen.x >= corners[0].x && screen.x <= corners[2].x && screen.y >= corners[0].y && screen.y <= corners[2].y;
}

void ScrollRect::Update() {
    RectTransform* rect = content.Get();
    RectTransform* view = Viewport();
    if (!rect || !view) return;
    Engine& engine = GetEngine();
    const Input& input = engine.GetInput();
    float dt = engine.DeltaTime();
    float viewSize = Length(*view);

    if (!m_dragging)
        for (const Touch& touch : input.Touches())
            if (touch.phase == TouchPhase::Began && ContainsScreenPoint(touch.position)) {
                m_dragging = true;
                m_finger = touch.fingerId;
                m_dragStartPosition = Position();
                m_dragDistance = 0;
                m_velocity = 0;
                break;
            }

    if (m_dragging) {
        const Touch* finger = nullptr;
        for (const Touch& touch : input.Touches())
            if (touch.fingerId == m_finger) finger = &touch;
        if (!finger || finger->phase == TouchPhase::Ended || finger->phase == TouchPhase::Canceled) {
            m_dragging = false;
        } else {
            float step = Along(finger->deltaPosition) * UnitsPerPixel();
            m_dragDistance += step;
            float free = m_dragStartPosition + m_dragDistance;
            float over = Overshoot(free);
            float before = Position();
            SetPosition(free - over + RubberBand(over, viewSize));
            if (dt > 0) m_velocity = m_velocity * 0.5f + (Position() - before) / dt * 0.5f;
            return;
        }
    }

    if (float wheel = axis == ScrollAxis::Vertical ? input.ScrollWheel() : input.ScrollWheelSideways(); wheel != 0) {
        m_velocity = 0;
        SetPosition(std::clamp(Position() - wheel * scrollSensitivity, 0.0f, MaxPosition()));
        return;
    }

    float position = Position();
    float over = Overshoot(position);
    if (over != 0) {
        // Spring back to the end: most of the way within `elasticity` seconds.
        m_velocity = 0;
        float end = position - over;
        float left = over * std::exp(-dt * 3 / std::max(elasticity, 1e-3f));
        SetPosition(std::fabs(left) < 0.5f ? end : end + left);
        return;
    }
    if (inertia && m_velocity != 0) {
        m_velocity *= std::pow(decelerationRate, dt);
        if (std::fabs(m_velocity) < 1) m_velocity = 0;
        SetPosition(position + m_velocity * dt);
    } else {
        m_velocity = 0;
    }
}

}  // namespace Quenby::Platform
