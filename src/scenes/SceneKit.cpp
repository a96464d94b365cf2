/*
 * Builds the scene objects that the player scenes are assembled from, in code instead of from
 * layout data. A scene starts with its root objects and a canvas, then nests elements inside it.
 * Panels, labels, pictures and controls all get their rectangle from the same element builder, and
 * the larger pieces are smaller ones with a few fields changed afterwards. Controls share one step
 * for surface and caption, after which the phone variant gets a button and the headset variant a
 * pointer target. Builders return references into the scene, so callers can adjust the result or
 * take handles from it.
 */
#include "scenes/SceneKit.h"

#include "scenes/Captions.h"

#include "framework/BaseEntity.h"
#include "framework/EntityDB.h"
#include "input/InputTarget.h"
#include "input/MyButton.h"
#include "input/TargetLook.h"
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
#include "presentation/Theme.h"

namespace Quenby {

using namespace Platform;

namespace {
// The colours of a control's states, by style.
LookColours ColoursOf(ControlStyle style) {
    switch (style) {
        case ControlStyle::Primary:
            return {Theme::kAccent, Theme::kAccentHover, Theme::kAccentPressed, Theme::kRaised};
        case ControlStyle::Quiet:
        case ControlStyle::Icon:
            // At rest these styles have a clear surface, so just the icon or caption shows until
            // the state changes.
            return {Color::Clear(), Theme::kRaisedHover, Theme::kAccentPressed, Color::Clear()};
        case ControlStyle::Secondary:
        case ControlStyle::Chip:
            break;
    }
    // Secondary and Chip leave the switch to arrive here, which also gives the function a result
    // for a value outside the enum.
    return {Theme::kRaised, Theme::kRaisedHover, Theme::kAccentPressed, Theme::kSurface};
}
}  // namespace

void SceneKit::Foundation(Scene& scene) {
    scene.CreateRoot("EntityDB").AddComponent<EntityDB>();
    scene.CreateRoot("EventSystem").AddComponent<EventSystem>();
    SceneObject& camera = scene.CreateRoot("Main Camera");
    camera.AddComponent<Camera>();
    camera.AddComponent<AudioListener>();
    SceneObject& sound = scene.CreateRoot("SoundManager");
    sound.AddComponent<AudioSource>();
    SoundManager& manager = sound.AddComponent<SoundManager>();
    // A missing clip is not fatal: m_sndClick keeps its initial value and the scene is still
    // built.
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
    // Comes last, once the render mode, sorting order and reference resolution are all set.
    canvas.Refresh();
    return object;
}

// `size` is in canvas units and the root's scale turns them into metres: 1600 x 900 units at 400
// per metre make a canvas 4 m wide and 2.25 m high. `unitsPerMetre` must not be zero, as it is the
// divisor.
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

// The area's corners are fractions of the parent, and its margin then moves each edge inwards by a
// fixed amount. In a parent 1000 wide, 0.1 to 0.5 with a margin of 10 runs from 110 to 490.
SceneObject& SceneKit::Element(SceneObject& parent, const std::string& name, Area area) {
    SceneObject& object = parent.AddChild(name);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = area.min;
    rect.anchorMax = area.max;
    rect.offsetMin = {area.margin, area.margin};
    rect.offsetMax = {-area.margin, -area.margin};
    // Has to follow the four assignments above, since it works out the rectangle from them.
    rect.Layout();
    return object;
}

SceneObject& SceneKit::Panel(SceneObject& parent, const std::string& name, Area area, Color background) {
    SceneObject& panel = Element(parent, name, area);
    panel.AddComponent<CanvasGroup>();
    Image& image = panel.AddComponent<Image>();
    image.color = background;
    // The background takes no pointer hits itself; the controls placed on it do that.
    image.raycastTarget = false;
    return panel;
}

SceneObject& SceneKit::Card(SceneObject& parent, const std::string& name, Area area, Color background) {
    SceneObject& card = Panel(parent, name, area, background);
    // Dereferenced without a check because Panel has just added the Image; Modal relies on the
    // same.
    Image& image = *card.GetComponent<Image>();
    image.cornerRadius = Theme::Radius::kLarge;
    image.shadow = Theme::Elevation::kPanel;
    return card;
}

SceneObject& SceneKit::Modal(SceneObject& parent, const std::string& name, Area area) {
    SceneObject& modal = Card(parent, name, area, Theme::kSurface);
    modal.GetComponent<Image>()->backdrop = Theme::kScrim;
    return modal;
}

// The object's name is also the key given to Captions, with `text` beside it, so renaming a label
// can change what it shows.
Text& SceneKit::Label(SceneObject& parent, const std::string& name, Area area, const std::string& text, int fontSize) {
    Text& label = Element(parent, name, area).AddComponent<Text>();
    label.color = Theme::kText;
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

// `fill` is the filled fraction of the width, so 0.25 covers a quarter. Callers keep the returned
// Image to move the bar later, as the transport timeline does.
Image& SceneKit::ProgressBar(SceneObject& parent, const std::string& name, Area area, float fill) {
    Image& bar = Picture(parent, name, area, Theme::kAccent);
    bar.cornerRadius = Theme::Radius::kSmall;
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = fill;
    return bar;
}

// Gives a control its surface and, if it has a caption id, its label. The surface's raycastTarget
// is left alone, unlike that of panels, labels and pictures, because the control is what the
// pointer has to hit.
void SceneKit::Dress(SceneObject& control, const std::string& labelId, ControlStyle style) {
    Image& surface = control.AddComponent<Image>();
    surface.cornerRadius =
        style == ControlStyle::Chip || style == ControlStyle::Icon ? Theme::Radius::kPill : Theme::Radius::kMedium;
    surface.color = ColoursOf(style).rest;
    // A control without a caption, such as the timeline, is a bare surface.
    if (labelId.empty()) return;
    const std::string icon = Captions::IconOf(labelId);
    // An Icon control whose id has no icon falls back to the caption, in the smaller label size.
    const bool iconOnly = style == ControlStyle::Icon && !icon.empty();
    // Label passes this text through Captions under the same id, so it may not come out as the
    // icon; the assignment below settles it.
    Text& label = Label(control, labelId, {{0, 0}, {1, 1}, Theme::Space::kS}, iconOnly ? icon : Captions::For(labelId),
                        iconOnly ? Theme::Type::kTitle : Theme::Type::kLabel);
    // The label's caption in the language on screen, or its icon alone.
    label.text = iconOnly ? icon : Captions::For(labelId);
    // Replaces the general text colour set by Label, as this label lies on the accent surface.
    if (style == ControlStyle::Primary) label.color = Theme::kOnAccent;
}

MyButton& SceneKit::Button(SceneObject& parent, const std::string& name, Area area, ButtonId id,
                           const std::string& labelId, BaseEntity* notify, ControlStyle style) {
    SceneObject& object = Element(parent, name, area);
    Dress(object, labelId, style);
    MyButton& button = object.AddComponent<MyButton>();
    button.m_buttonId = id;
    // Without an entity to notify, the button's handle stays unset.
    if (notify) button.m_entityToNotify = notify->GetHandle<BaseEntity>();
    return button;
}

InputTarget& SceneKit::Target(SceneObject& parent, const std::string& name, Area area, ButtonId id,
                              const std::string& labelId, BaseEntity* notify, ControlStyle style) {
    SceneObject& object = Element(parent, name, area);
    Dress(object, labelId, style);
    // A pointer target shows its states (the pointer on it, a click, switched off).
    TargetLook& look = object.AddComponent<TargetLook>();
    // The same set Dress took the resting colour from, so the look starts out matching the
    // surface.
    look.m_colours = ColoursOf(style);
    look.m_transitionSeconds = Theme::kTransition;
    look.m_focusGlow = Theme::Elevation::kFocus;
    InputTarget& target = object.AddComponent<InputTarget>();
    target.m_type = id;
    if (notify) target.m_entityToNotify = notify->GetHandle<BaseEntity>();
    return target;
}

// A pointer target that also answers ordinary canvas clicks: both routes end in the same
// InputTarget, so the entity is notified in one way.
InputTarget& SceneKit::TapTarget(SceneObject& parent, const std::string& name, Area area, ButtonId id,
                                 const std::string& labelId, BaseEntity* notify, ControlStyle style) {
    InputTarget& target = Target(parent, name, area, id, labelId, notify, style);
    // Qualified because inside this class plain Button means the SceneKit method.
    auto& button = target.Object().AddComponent<Platform::Button>();
    // The listener holds a handle, not the reference, so a click arriving after the target is gone
    // does nothing.
    button.onClick.AddListener([handle = target.GetHandle<InputTarget>()] {
        if (InputTarget* t = handle.Get()) t->Callback_OnClick();
    });
    return target;
}

}  // namespace Quenby
