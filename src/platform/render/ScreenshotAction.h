#pragma once
// The scripted `screenshot NAME` command: reads the frame through the engine's screen capture and
// writes it as NAME.png into a folder. NAME is a plain file name (letters, digits, "-", "_", ".",
// not starting with "."), so a script cannot write outside the folder. Beside it, NAME.layout.txt
// lists what the layout check finds wrong on that screen, one problem a line (empty: none). A run
// without a renderer logs that it cannot take the picture and the script goes on.

#include <filesystem>

namespace Quenby::Platform {

class Engine;
class ScriptPlayer;

class ScreenshotAction {
public:
    static void Install(ScriptPlayer& player, std::filesystem::path folder);
    // Captures the frame into `folder`/`name`.png and returns that path; throws std::runtime_error
    // saying why when the name is not a plain file name, there is no capture, or writing fails.
    static std::filesystem::path Take(Engine& engine, const std::filesystem::path& folder, const std::string& name);
};

}  // namespace Quenby::Platform
