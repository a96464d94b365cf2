#pragma once
// Runs the engine without a window: a virtual clock of fixed frames (as fast as the CPU allows),
// input from an optional script, no drawing.

#include <memory>
#include <optional>
#include <string>

namespace Quenby::Platform {

class Engine;
class ScriptPlayer;

enum class ExitReason { QuitAfter, Application };

struct HeadlessRunResult {
    long long frames = 0;
    long long changed = 0;  // frames after which a window would have had something new to draw
    double simulatedSeconds = 0;
    ExitReason exitReason = ExitReason::Application;
};

class HeadlessRuntime {
public:
    // `quitAfterSeconds`: stop after that much simulated time; none: run until the application quits.
    HeadlessRuntime(Engine& engine, int fps, std::optional<double> quitAfterSeconds);
    ~HeadlessRuntime();

    void SetScript(std::unique_ptr<ScriptPlayer> script);
    ScriptPlayer* Script() const { return m_script.get(); }
    HeadlessRunResult Run();

    // "headless: N frames, S s simulated, exit by quit-after|application"
    static std::string Summary(const HeadlessRunResult& result);
    // "headless: C of N frames changed the picture"
    static std::string PictureSummary(const HeadlessRunResult& result);

private:
    Engine& m_engine;
    int m_fps;
    std::optional<double> m_quitAfter;
    std::unique_ptr<ScriptPlayer> m_script;
};

}  // namespace Quenby::Platform
