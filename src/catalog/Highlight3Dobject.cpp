#include "catalog/Highlight3Dobject.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace Quenby {

void Highlight3Dobject::Activate(bool on) { m_trTarget = on ? m_trOn : m_trOff; }

void Highlight3Dobject::Start() {
    Activate(false);
    if (Platform::Image* shadow = m_imgShadow.Get()) m_shadowBaseAlpha = shadow->color->a;
}

void Highlight3Dobject::Update() {
    Platform::SceneObject* target = m_trTarget.Get();
    Platform::SceneObject* off = m_trOff.Get();
    Platform::SceneObject* on = m_trOn.Get();
    if (!target || !off || !on) return;
    const float step = m_velocity * GetEngine().DeltaTime();
    if (target == off) {
        if (m_coord <= 0) return;
        m_coord -= step;
    } else {
        if (m_coord >= 1) return;
        m_coord += step;
    }
    m_coord = Platform::Clamp01(m_coord);
    const float b = Platform::SmoothStep(0, 1, m_coord);
    const Platform::Transform& from = off->GetTransform();
    const Platform::Transform& to = on->GetTransform();
    GetTransform().SetPosition(from.Position() + (to.Position() - from.Position()) * b);
    GetTransform().SetRotation(Platform::Slerp(from.Rotation(), to.Rotation(), b));
    if (Platform::Image* shadow = m_imgShadow.Get()) {
        Platform::Color color = shadow->color;
        color.a = (1 - 3.5f * b) * m_shadowBaseAlpha;
        shadow->color = color;
    }
}

}  // namespace Quenby
