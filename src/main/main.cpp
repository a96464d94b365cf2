// The `quenby` command: sets up the engine from the command line, registers the scenes and runs
// the start scene in the chosen runtime.

#include <cstdio>
#include <exception>
#include <memory>

#include "main/CommandLine.h"
#include "main/ServerChoice.h"
#include "main/SpatialSoundChoice.h"
#include "net/RemoteApi.h"
#include "platform/audio/FilmSpatialSound.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/curl/CurlWebService.h"
#include "platform/gl/OffscreenCapture.h"
#include "platform/headless/HeadlessRuntime.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/media/LibavAmbisonicTrack.h"
#include "platform/mpv/MpvVideoBackend.h"
#include "platform/mqtt/MqttGroupLink.h"
#include "platform/mqtt/MqttPushService.h"
#include "platform/render/ScreenshotAction.h"
#include "platform/sdl/SdlSoundOutput.h"
#include "platform/sdl/SdlWindowRuntime.h"
#include "platform/services/DeepLinkListener.h"
#include "platform/services/DeviceIdentity.h"
#include "platform/sofa/SofaHrtf.h"
#include "platform/ui/InterfaceScriptActions.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneLaunch.h"
#include "state/GeneralData.h"
#include "state/LanguageChoice.h"

using namespace Quenby;

namespace {

std::unique_ptr<Platform::ScriptPlayer> LoadScript(const CommandLine& options) {
    if (options.script.empty()) return nullptr;
    auto player = std::make_unique<Platform::ScriptPlayer>(Platform::Script::Load(options.script));
    Platform::InterfaceScriptActions::Install(*player);
    Platform::ScreenshotAction::Install(*player, options.screenshotDir);
    return player;
}

// A script that failed (a wait that timed out) fails the run, with its reason.
int ScriptStatus(const Platform::ScriptPlayer* script) {
    if (!script || script->Failure().empty()) return 0;
    std::fprintf(stderr, "quenby: %s\n", script->Failure().c_str());
    return 1;
}

// The window's developer log goes to a file, so the terminal shows only warnings and errors;
// --log-file adds a file beside standard output, --log chooses the one place.
void RouteLog(const CommandLine& options, const Platform::Folders& folders) {
    if (!options.logFile.empty() || options.log == "-" || (options.log.empty() && options.headless)) return;
    const std::string file = options.log.empty() ? (folders.state / "quenby.log").string() : options.log;
    Platform::Log::OpenFile(file);
    Platform::Log::SetConsoleEnabled(false);
    std::fprintf(stderr, "quenby: the log goes to %s; warnings and errors also come here\n", file.c_str());
}

// Films' ambisonic tracks decoded by us, turned by the head and played through SDL audio. The
// head-related responses are read at the first such film and kept.
Platform::FilmSoundFactory SpatialSound(const std::string& caFile) {
    auto responses = std::make_shared<std::shared_ptr<const Platform::HrirSet>>();
    return [responses, caFile] {
        if (!*responses)
            *responses = std::make_shared<const Platform::HrirSet>(
                Platform::SofaHrtf::Load(Platform::SofaHrtf::DefaultFile(), Platform::FilmSpatialSound::kSampleRate,
                                         Platform::AmbisonicBinauralRenderer::SpeakerDirections()));
        return std::make_unique<Platform::FilmSpatialSound>(std::make_unique<Platform::LibavAmbisonicTrack>(caFile),
                                                            std::make_unique<Platform::SdlSoundOutput>(), **responses);
    };
}

int RunHeadless(Platform::Engine& engine, const CommandLine& options) {
    // Pictures are drawn off screen, and only when something asks for one.
    Platform::OffscreenCapture capture(engine);
    engine.SetScreenCapture(&capture);
    Platform::HeadlessRuntime runtime(engine, options.fps, options.quitAfter);
    runtime.SetScript(LoadScript(options));
    Platform::HeadlessRunResult result = runtime.Run();
    engine.SetScreenCapture(nullptr);
    std::fprintf(stderr, "%s\n%s\n", Platform::HeadlessRuntime::Summary(result).c_str(),
                 Platform::HeadlessRuntime::PictureSummary(result).c_str());
    return ScriptStatus(runtime.Script());
}

int RunWindow(Platform::Engine& engine, const CommandLine& options) {
    Platform::SdlWindowRuntime runtime(engine, options.quitAfter);
    runtime.SetScript(LoadScript(options));
    Platform::WindowRunResult result = runtime.Run();
    std::fprintf(stderr, "%s\n%s\n", Platform::SdlWindowRuntime::Summary(result).c_str(),
                 Platform::SdlWindowRuntime::PictureSummary(result).c_str());
    return ScriptStatus(runtime.Script());
}

int Run(const CommandLine& options) {
    if (!options.logFile.empty()) Platform::Log::OpenFile(options.logFile);
    GeneralData::language = options.language.empty() ? LanguageChoice::FromEnvironment() : options.language;
    if (options.testCallTimeout) RemoteApi::SetCallTimeout(*options.testCallTimeout);
    Platform::Engine engine;
    engine.SetFolders(options.dataDir.empty() ? Platform::Folders::FromEnvironment()
                                              : Platform::Folders::Under(options.dataDir));
    RouteLog(options, engine.GetFolders());
    const ServerChoice server = ServerChoice::Resolve(options, engine.GetSettings());
    GeneralData::serverUrl = server.server;
    GeneralData::reportViewing = !options.noAnalytics && engine.GetSettings().GetString("Analytics", "on") != "off";
    GeneralData::caFile = server.caFile;
    Platform::DeviceProfile device = Platform::DeviceProfile::For(options.device);
    device.uniqueId = Platform::DeviceIdentity::LoadOrCreate(engine.GetFolders());
    engine.SetDevice(device);
    engine.GetInput().SetGyroscopePresent(engine.GetDevice().gyroscope);
    // Headless frames outrun real time; the web service holds them to it while transfers run.
    Platform::CurlWebService web(engine, Platform::CurlWebOptions{server.caFile, 30, options.headless});
    Platform::MpvOptions video;
    video.output = !options.headless       ? Platform::VideoOutput::OpenGL
                   : options.noVideoOutput ? Platform::VideoOutput::None
                                           : Platform::VideoOutput::Texture;
    video.caFile = server.caFile;
    video.audio = !options.headless;
    video.subtitleLanguages = LanguageChoice::SubtitleNames(GeneralData::language);
    engine.SetVideoBackendFactory([video] { return std::make_unique<Platform::MpvVideoBackend>(video); });
    // Headless runs have no sound at all.
    const bool spatialSound = SpatialSoundChoice::Resolve(options, engine.GetSettings());
    if (spatialSound && !options.headless) engine.SetFilmSoundFactory(SpatialSound(server.caFile));
    if (!options.push.empty())
        engine.SetPushService(std::make_unique<Platform::MqttPushService>(
            engine, *Platform::MqttAddress::Parse(options.push), options.headless));
    // Group viewing speaks through the same broker.
    if (!options.push.empty())
        engine.SetGroupLink(std::make_unique<Platform::MqttGroupLink>(
            engine, *Platform::MqttAddress::Parse(options.push), options.headless));
    Platform::DeepLinkListener& links = engine.GetDeepLinks();
    links.Listen(Platform::DeepLinkListener::DefaultSocketPath());
    if (!options.deeplink.empty()) links.Activate(options.deeplink);
    GeneralData::directFilm = options.film;
    SceneLaunch launch;
    // A film plays in the phone's flavour unless a flavour is asked for.
    launch.modality = options.modality;
    if (!options.film.empty() && !launch.modality) launch.modality = BuildModality::NoVR;
    SceneCatalog::RegisterAll(engine, launch);
    engine.LoadScene(SceneCatalog::FirstScene(launch));
    return options.headless ? RunHeadless(engine, options) : RunWindow(engine, options);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine options = CommandLine::Parse(argc, argv);
    // A link for a player that is already running goes to that player, and this one ends.
    if (!options.deeplink.empty() &&
        Platform::DeepLinkListener::Forward(Platform::DeepLinkListener::DefaultSocketPath(), options.deeplink)) {
        std::fputs("quenby: the link was handed to the running player\n", stderr);
        return 0;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenby: %s\n", e.what());
        return 1;
    }
}
