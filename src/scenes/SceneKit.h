#pragma once
// Small builders for the objects scenes are made of: canvases, panels, labels, images and buttons,
// each with its rectangle laid out in fractions of its parent (anchors) plus pixel margins.

#include <string>

#include "framework/Enumerations.h"
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/ui/Canvas.h"

namespace Quenby::Platform {
class Image;
class Scene;
class SceneObject;
class Text;
}  // namespace Quenby::Platform

namespace Quenby {

class BaseEntity;
class InputTarget;
class MyButton;

// Where an element sits in its parent: the fraction rectangle [min, max] of the parent, inset
// by `margin` pixels on every side.
struct Area {
    Platform::Vec2 min{0, 0};
    Platform::Vec2 max{1, 1};
    float margin = 0;

    static Area Whole() { return {}; }
    static Area Band(float bottom, float top, float margin = 0) { return {{0, bottom}, {1, top}, margin}; }
};

// How a control looks: the primary action (accent), a secondary one (raised surface), a quiet one
// (no surface until hovered), an icon alone, a chip (a pill, as the tags are).
enum class ControlStyle { Primary, Secondary, Quiet, Icon, Chip };

class SceneKit {
public:
    // What every player scene starts with, in this order: the bus (it must start first), the
    // event system, the main camera with the audio listener, and the sound manager with the
    // click sound of the assets.
    static void Foundation(Platform::Scene& scene);

    // A canvas covering the screen, laid out in `reference` units scaled to the screen.
    static Platform::SceneObject& ScreenCanvas(Platform::Scene& scene, const std::string& name,
                                               Platform::Vec2 reference, int sortingOrder = 0);
    // A canvas standing in the world `distance` metres in front of the origin, `size` units
    // across at `unitsPerMetre`.
    static Platform::SceneObject& WorldCanvas(Platform::Scene& scene, const std::string& name, Platform::Vec2 size,
                                              float distance, float unitsPerMetre);

    // A child laid out in `area` of its parent's rectangle.
    static Platform::SceneObject& Element(Platform::SceneObject& parent, const std::string& name, Area area);
    // An element with a canvas group (its opacity) and a background: what the UI manager fades.
    static Platform::SceneObject& Panel(Platform::SceneObject& parent, const std::string& name, Area area,
                                        Platform::Color background);
    // A rounded, raised panel of `background`.
    static Platform::SceneObject& Card(Platform::SceneObject& parent, const std::string& name, Area area,
                                       Platform::Color background);
    // A modal panel: a card over a backdrop that dims everything behind it.
    static Platform::SceneObject& Modal(Platform::SceneObject& parent, const std::string& name, Area area);
    // A text label in the text colour; its object's name is its localisation id. It shows `text`,
    // or the caption of that id in the language on screen when Captions has one.
    static Platform::Text& Label(Platform::SceneObject& parent, const std::string& name, Area area,
                                 const std::string& text, int fontSize);
    static Platform::Image& Picture(Platform::SceneObject& parent, const std::string& name, Area area,
                                    Platform::Color color);
    // A filled image (a bar growing from the left) at `fill`.
    static Platform::Image& ProgressBar(Platform::SceneObject& parent, const std::string& name, Area area, float fill);
    // A button with a label; a press sends UI_Click with `id` to `notify`'s class (everyone when none).
    static MyButton& Button(Platform::SceneObject& parent, const std::string& name, Area area, ButtonId id,
                            const std::string& labelId, BaseEntity* notify,
                            ControlStyle style = ControlStyle::Secondary);
    // A pointer target for pointer rays (headset flavours): enter, exit and click with `id`.
    static InputTarget& Target(Platform::SceneObject& parent, const std::string& name, Area area, ButtonId id,
                               const std::string& labelId, BaseEntity* notify,
                               ControlStyle style = ControlStyle::Secondary);
    // A pointer target clicked by a tap (press and release without dragging), through the
    // interface button on its object: what the lists and panels of the phone use.
    static InputTarget& TapTarget(Platform::SceneObject& parent, const std::string& name, Area area, ButtonId id,
                                  const std::string& labelId, BaseEntity* notify,
                                  ControlStyle style = ControlStyle::Secondary);
    // A control's surface (its image) and its label (icon and caption), in `style`; the label is
    // the control's first child. Pointer targets (Target, TapTarget) also show their states.
    static void Dress(Platform::SceneObject& control, const std::string& labelId, ControlStyle style);
};

}  // namespace Quenby
