#pragma once
// The scripted commands that act on the interface:
//   tap "NAME"   a real touch at the on-screen centre of the first active object named NAME
//   type "TEXT"  into the focused text field: one value change per character, then end of editing
//   gaze "NAME"  the head turns to look from the main camera at the centre of that object, and
//                stays so until the next look or gaze
//   controller aim "NAME"  the hand controller points from the main camera at that object's centre
//   read "NAME"  logs the text of the label named NAME: read "NAME": TEXT
// When a command cannot act (no such object, object hidden or off screen, no focused field) the
// player logs one line with the reason and the script goes on.

namespace Quenby::Platform {

class ScriptPlayer;

class InterfaceScriptActions {
public:
    static void Install(ScriptPlayer& player);
};

}  // namespace Quenby::Platform
