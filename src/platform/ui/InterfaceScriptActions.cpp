#include "platform/ui/InterfaceScriptActions.h"

#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/render/Camera.h"
#include "platform/services/XRDevice.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIHitTest.h"

namespace Quenby::Platform {

namespace {
SceneObject& ShownObject(Engine& engine, const std::string& name) {
    SceneObject* object = engine.FindObject(name);
    if (!object) {
        bool hidden = engine.ActiveScene().FindAnywhere(name) != nullptr;
        throw std::runtime_error(hidden ? "\"" + name + "\" is hidden" : "no object named \"" + name + "\"");
    }
    return *object;
}

void TapObject(ScriptPlayer& player, Engine& engine, const std::string& name) {
    player.Tap(engine, UIHitTest::ScreenCentreOf(engine, ShownObject(engine, name)));
}

// The rotation from the main camera towards the centre of the object named `name`.
Quat TowardsObject(Engine& engine, const std::string& name) {
    SceneObject& object = ShownObject(engine, name);
    Camera* camera = Camera::Main();
    if (!camera) throw std::runtime_error("no camera to look from at \"" + name + "\"");
    Vec3 direction = UIHitTest::WorldCentreOf(object) - camera->GetTransform().Position();
    if (direction.Length() < 1e-6f) throw std::runtime_error("the camera is at the centre of \"" + name + "\"");
    return Quat::LookRotation(direction.Normalized());
}

void GazeAt(Engine& engine, const std::string& name) {
    const Quat look = TowardsObject(engine, name);
    // The head pose the tracking reports, before the recentring that the camera applies.
    XRDevice& xr = engine.GetXRDevice();
    engine.GetInput().SetHeadRotation(xr.Recentered(Quat::Identity()).Inverse() * look);
}

// Logs the text of the label named `name` (hidden or not): what a script checks on screen.
void ReadLabel(Engine& engine, const std::string& name) {
    SceneObject* object = engine.FindObject(name);
    if (!object) object = engine.ActiveScene().FindAnywhere(name);
    Text* label = object ? object->GetComponent<Text>() : nullptr;
    if (!label) throw std::runtime_error("no text label named \"" + name + "\"");
    Log::Line("read \"" + name + "\": " + label->text);
}

void TypeText(const std::string& text) {
    InputField* field = InputField::Focused();
    if (!field) throw std::runtime_error("no text field has the focus");
    // One change per character: a UTF-8 lead byte and its continuation bytes.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        field->Type(std::string_view(text).substr(i, length));
        i += length;
    }
    field->DeactivateInputField();
}
}  // namespace

void InterfaceScriptActions::Install(ScriptPlayer& player) {
    player.SetAction(ScriptCommandKind::Tap, [&player](Engine& engine, const ScriptCommand& command) {
        TapObject(player, engine, command.text);
    });
    player.SetAction(ScriptCommandKind::Gaze,
                     [](Engine& engine, const ScriptCommand& command) { GazeAt(engine, command.text); });
    // The hand controller's ray starts at the eye, so it points where a gaze would look.
    player.SetAimer(TowardsObject);
    player.SetAction(ScriptCommandKind::Read,
                     [](Engine& engine, const ScriptCommand& command) { ReadLabel(engine, command.text); });
    player.SetAction(ScriptCommandKind::Type, [](Engine&, const ScriptCommand& command) { TypeText(command.text); });
}

}  // namespace Quenby::Platform
