#pragma once
// The options of the `quenby` command.

#include <optional>
#include <string>

#include "platform/services/DeviceProfile.h"
#include "state/GeneralData.h"

namespace Quenby {

struct CommandLine {
    bool headless = false;
    int fps = 60;
    std::optional<double> quitAfter;
    std::string dataDir;
    Platform::DeviceKind device = Platform::DeviceKind::Phone;
    std::string logFile;
    // Where the log goes instead of standard output: a file, or "-" for standard output; empty:
    // the window's goes to quenby.log in the state folder, a headless run's to standard output.
    std::string log;
    std::string script;
    // Where the script's `screenshot NAME` writes NAME.png.
    std::string screenshotDir{"."};
    // Base address of the content server: https, without trailing "/"; empty: the remembered one
    // (ServerChoice).
    std::string server;
    // A PEM file of certificates to trust besides the system's (a private server's CA).
    std::string caFile;
    // "on" or "off": films with an ambisonic track turned by the head, or played as they are;
    // empty: the kept choice (SpatialSoundChoice).
    std::string spatialSound;
    // Keep `server`, `caFile` and `spatialSound` in the stored settings for later runs without them.
    bool remember = false;
    // Headless: decode films without drawing their frames.
    bool noVideoOutput = false;
    // Report no viewing sessions to the server (also the stored setting "Analytics": "off").
    bool noAnalytics = false;
    // The flavour to open directly, skipping the start scene.
    std::optional<BuildModality> modality;
    // A link that opens the player ("quenby://content?id=12"), given with --deeplink or as the one
    // plain argument; handed to a running player if any.
    std::string deeplink;
    // A film to play directly instead of the catalog: a file or an https:// address, given as the
    // one plain argument.
    std::string film;
    // The language on screen ("it", "en"); empty: from the locale.
    std::string language;
    // The MQTT broker of push messages ("mqtt://HOST:PORT"); none: no push service.
    std::string push;
    // Test runs only: seconds a server call waits for its answer instead of the usual 30.
    std::optional<float> testCallTimeout;

    // Parses argv. Help and version are printed here and end the program with 0; a bad option
    // or value prints one line "quenby: ..." to standard error and ends it with 2.
    static CommandLine Parse(int argc, char** argv);
};

}  // namespace Quenby
