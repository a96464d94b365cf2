#include "scenes/SceneKit.h"

#include "scenes/Captions.h"

#include "framework/BaseEntity.h"
#include "framework/EntityDB.h"
#include "input/InputTarget.h"
#include "input/MyButton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/SoundManager.h"

namespace Quenby {

using namespace Platform;

namespace {
const Color kButtonColour{0.18f, 0.32f, 0.52f, 1};
}

void SceneKit::Foundation(Scene& scene) {
    scene.CreateRoot("EntityDB").AddComponent<EntityDB>();
    scene.CreateRoot("EventSystem").AddComponent<EventSystem>();
    SceneObject& camera = scene.CreateRoot("Main Camera");
    camera.AddComponent<Camera>();
    camera.AddComponent<AudioListener>();
    SceneObject& sound = scene.CreateRoot("SoundManager");
    sound.AddComponent<AudioSource>();
    SoundManager& manager = sound.AddComponent<SoundManager>();
    if (auto clip = scene.GetEngine().GetTextResources().Locate("click.wav"))
        manager.m_sndClick = AudioClip::LoadWav(*clip);
    else
        Log::Line("the click sound click.wav is missing from the assets; clicks stay silent");
}

SceneObject& SceneKit::ScreenCanvas(Scene& scene, const std::string& name, Vec2 reference, int sortingOrder) {
    SceneObject& object = scene.CreateRoot(name);
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    canvas.sortingOrder = sortingOrder;
    auto& scaler = object.AddComponent<CanvasScaler>();
    scaler.referenceResolution = reference;
    canvas.Refresh();
    return object;
}

SceneObject& SceneKit::WorldCanvas(Scene& scene, const std::string& name, Vec2 size, float distance,
                                   float unitsPerMetre) {
    SceneObject& object = scene.CreateRoot(name);
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    canvas.Rect().SetRootSize(size);
    Transform& t = object.GetTransform();
    t.SetPosition({0, 0, distance});
    t.SetLocalScale(Vec3::One() * (1.0f / unitsPerMetre));
    return object;
}

SceneObject& SceneKit::Element(SceneObject& parent, const std::string& name, Area area) {
    SceneObject& object = parent.AddChild(name);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = area.min;
    rect.anchorMax = area.max;
    rect.offsetMin = {area.margin, area.margin};
    rect.offsetMax = {-area.margin, -area.margin};
    rect.Layout();
    return object;
}

SceneObject& SceneKit::Panel(SceneObject& parent, const std::string& name, Area area, Color background) {
    SceneObject& panel = Element(parent, name, area);
    panel.AddComponent<CanvasGroup>();
    Image& image = panel.AddComponent<Image>();
    image.color = background;
    image.raycastTarget = false;
    return panel;
}

Text& SceneKit::Label(SceneObject& parent, const std::string& name, Area area, const std::string& text, int fontSize) {
    Text& label = Element(parent, name, area).AddComponent<Text>();
    label.text = Captions::Or(name, text);
    label.fontSize = fontSize;
    label.raycastTarget = false;
    return label;
}

Image& SceneKit::Picture(SceneObject& parent, const std::string& name, Area area, Color color) {
    Image& image = Element(parent, name, area).AddComponent<Image>();
    image.color = color;
    image.raycastTarget = false;
    return image;
}

Image& SceneKit::ProgressBar(SceneObject& parent, const std::string& name, Area area, float fill) {
    Image& bar = Picture(parent, name, area, {0.3f, 0.7f, 0.4f, 1});
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = fill;
    return bar;
}

MyButton& SceneKit::Button(SceneObject& parent, const std::string& name, Area area, ButtonId id,
                           const std::string& labelId, BaseEntity* notify) {
    SceneObject& object = Element(parent, name, area);
    object.AddComponent<Image>().color = kButtonColour;
    Label(object, labelId, Area::Whole(), Captions::For(labelId), 36);
    MyButton& button = object.AddComponent<MyButton>();
    button.m_buttonId = id;
    if (notify) button.m_entityToNotify = notify->GetHandle<BaseEntity>();
    return button;
}

InputTarget& SceneKit::Target(SceneObject& parent, const std::string& name, Area area, ButtonId id,
                              const std::string& labelId, BaseEntity* notify) {
    SceneObject& object = Element(parent, name, area);
    object.AddComponent<Image>().color = kButtonColour;
    Label(object, labelId, Area::Whole(), Captions::For(labelId), 36);
    InputTarget& target = object.AddComponent<InputTarget>();
    target.m_type = id;
    if (notify) target.m_entityToNotify = notify->GetHandle<BaseEntity>();
    return target;
}

InputTarget& SceneKit::TapTarget(SceneObject& parent, const std::string& name, Area area, ButtonId id,
                                 const std::string& labelId, BaseEntity* notify) {
    InputTarget& target = Target(parent, name, area, id, labelId, notify);
    auto& button = target.Object().AddComponent<Platform::Button>();
    button.onClick.AddListener([handle = target.GetHandle<InputTarget>()] {
        if (InputTarget* t = handle.Get()) t->Callback_OnClick();
    });
    return target;
}

}  // namespace Quenby
