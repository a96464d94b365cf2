// The `quenby` command: sets up the engine from the command line, registers the scenes and runs
// the start scene in the chosen runtime.

#include <cstdio>
#include <exception>
#include <memory>

#include "app/GeneralData.h"
#include "main/CommandLine.h"
#include "platform/DeviceIdentity.h"
#include "platform/Engine.h"
#include "platform/InterfaceScriptActions.h"
#include "platform/Log.h"
#include "platform/ScriptPlayer.h"
#include "platform/curl/CurlWebService.h"
#include "platform/headless/HeadlessRuntime.h"
#include "scenes/SceneCatalog.h"

using namespace Quenby;

namespace {

int RunHeadless(Platform::Engine& engine, const CommandLine& options) {
    Platform::HeadlessRuntime runtime(engine, options.fps, options.quitAfter);
    if (!options.script.empty()) {
        auto player = std::make_unique<Platform::ScriptPlayer>(Platform::Script::Load(options.script));
        Platform::InterfaceScriptActions::Install(*player);
        runtime.SetScript(std::move(player));
    }
    Platform::HeadlessRunResult result = runtime.Run();
    std::fprintf(stderr, "%s\n", Platform::HeadlessRuntime::Summary(result).c_str());
    return 0;
}

int Run(const CommandLine& options) {
    if (!options.logFile.empty()) Platform::Log::OpenFile(options.logFile);
    GeneralData::serverUrl = options.server;
    Platform::Engine engine;
    engine.SetFolders(options.dataDir.empty() ? Platform::Folders::FromEnvironment()
                                              : Platform::Folders::Under(options.dataDir));
    Platform::DeviceProfile device = Platform::DeviceProfile::For(options.device);
    device.uniqueId = Platform::DeviceIdentity::LoadOrCreate(engine.GetFolders());
    engine.SetDevice(device);
    engine.GetInput().SetGyroscopePresent(engine.GetDevice().gyroscope);
    Platform::CurlWebService web(engine, Platform::CurlWebOptions{options.caFile});
    SceneCatalog::RegisterAll(engine);
    engine.LoadScene(SceneCatalog::kStartScene);
    if (!options.headless) {
        std::fputs("quenby: the window runtime is not available in this build; run with --headless\n", stderr);
        return 2;
    }
    return RunHeadless(engine, options);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine options = CommandLine::Parse(argc, argv);
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenby: %s\n", e.what());
        return 1;
    }
}
