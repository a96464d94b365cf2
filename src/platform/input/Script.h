#pragma once
// Timed input scripts: one command a line, "#" starts a comment, times in seconds since start, less
// the time the script spent waiting (below).
//
//   at 1.5 tap "Content 3 - Night Train"   touch the on-screen centre of that object
//   at 2.0 key back                         the back key goes down in this frame
//   at 3.0 look -75 10                      head yaw and pitch in degrees (pitch up is positive)
//   at 3.0 gaze "Pages Live"                turn the head to look at that object's centre
//   at 3.0 touch 540 960 began              raw touch: x y (pixels from bottom-left) phase
//   at 3.1 drag 100 0 0.3                   one finger moves by dx dy pixels over 0.3 s
//   at 4.0 pinch 200 400 0.5                two fingers, distance from 200 to 400 px over 0.5 s
//   at 5.0 type "verona mare"               into the focused text field
//   at 6.0 gyro 0 0 0 1                     gyroscope attitude quaternion x y z w
//   at 7.0 screenshot catalog               writes catalog.png into the screenshot folder
//   at 8.0 quit
//   at 9.0 controller connect               the hand controller (a game controller): connect or disconnect
//   at 9.1 controller aim -75 10            points it at yaw and pitch in degrees, held until the next aim
//   at 9.1 controller aim "btnNextPage"     points it from the eye at that object's centre, held likewise
//   at 9.2 controller trigger down          holds the trigger (up releases it)
//   at 9.3 controller swipe left            flicks the left stick sideways (left or right)
//   at 9.4 controller back 1.5              holds B / back for the seconds given (default 1.5)
//   at 10 wait shown "btnPlay"              holds the script until that object is shown
//   at 10 wait hidden "panelVote"           ... until that object is hidden or gone
//   at 10 wait scene "Phone"                ... until that scene is loaded
//   at 10 wait film 120                     ... until a film shows its first frame
//   at 11 drop "/films/canyon_180.mp4"      drops that file on the window
//
// A wait holds the script's clock: when its condition comes, the script goes on as if it were then
// at the wait's own time, so the commands after it keep their distance to it. A wait gives up after
// the seconds of wall time given last on its line (default kDefaultWaitSeconds); the script then
// fails, names what never came and quits the run.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace Quenby::Platform {

enum class ScriptCommandKind {
    Tap,
    Key,
    Look,
    Gaze,
    Touch,
    Drag,
    Pinch,
    Type,
    Gyro,
    Screenshot,
    Quit,
    Wheel,
    Read,
    Controller,
    Wait,
    Drop
};

// What a wait holds the script for.
enum class WaitFor { Shown, Hidden, Scene, Film };

std::string_view ToString(ScriptCommandKind kind);

struct ScriptCommand {
    double time = 0;
    ScriptCommandKind kind = ScriptCommandKind::Quit;
    std::vector<float> numbers;  // the numeric arguments, in order
    std::string text;            // the quoted or word argument (object name, key, phase, file name);
                                 // for "controller" the action with its word ("aim", "trigger down")
    TouchPhase phase = TouchPhase::Began;
    WaitFor waitFor = WaitFor::Film;  // for "wait", with the object or scene name in `text`
    std::string target;               // for "controller aim \"NAME\"": the object pointed at
    int line = 0;
};

// What a wait waits for, in words: "\"btnPlay\" shown", "the first frame of a film".
std::string Describe(WaitFor what, const std::string& name);

// How long "controller back" holds the button when the line gives no time.
inline constexpr float kDefaultBackHoldSeconds = 1.5f;
// How long a wait holds the script (wall time) when its line gives no time: long enough for a slow
// machine with sanitizers.
inline constexpr float kDefaultWaitSeconds = 60.0f;

class Script {
public:
    // Throws std::runtime_error "SOURCE:LINE: what is wrong" for the first malformed line.
    static Script Parse(std::string_view text, const std::string& source = "script");
    static Script Load(const std::filesystem::path& file);

    // In order of time; commands of the same time keep their order in the file.
    const std::vector<ScriptCommand>& Commands() const { return m_commands; }

private:
    std::vector<ScriptCommand> m_commands;
};

}  // namespace Quenby::Platform
