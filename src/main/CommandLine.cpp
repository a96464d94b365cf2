#include "main/CommandLine.h"

#include "catalog/ContentLink.h"
#include "catalog/DirectFilm.h"
#include "platform/mqtt/MqttPushService.h"
#include "state/LanguageChoice.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

namespace Quenby {

namespace {
constexpr const char* kVersion = "quenby " QUENBY_VERSION;

// A link is refused before it is opened or handed to a running player.
const CLI::Validator kContentLink(
    [](const std::string& url) {
        return ContentLink::IdOf(url) ? std::string() : "not a link of the form quenby://content?id=N: " + url;
    },
    "URL");

// The one plain argument: a link, or a film to play directly.
const CLI::Validator kLinkOrFilm(
    [](const std::string& argument) {
        return ContentLink::IdOf(argument) || DirectFilm::Names(argument)
                   ? std::string()
                   : "not a link of the form quenby://content?id=N: " + argument +
                         " (nor an https:// address of a film, nor a film file that exists)";
    },
    "URL|FILE");
}  // namespace

CommandLine CommandLine::Parse(int argc, char** argv) {
    CommandLine options;
    CLI::App app{"Quenby: a catalog player for 360-degree and flat films.", "quenby"};
    app.set_version_flag("--version", kVersion);
    app.add_flag("--headless", options.headless,
                 "Run without a window on a virtual clock: as fast as the CPU allows, at wall-clock pace while network "
                 "transfers run");
    app.add_option("--fps", options.fps, "Frames per simulated second in headless runs (default 60)")
        ->option_text("N")
        ->check(CLI::Range(1, 1000));
    app.add_option("--quit-after", options.quitAfter, "Stop after SECONDS (simulated seconds in headless runs)")
        ->option_text("SECONDS")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", options.dataDir,
                   "Keep the persistent data, the stored settings, the cache, the window's log and the pictures share "
                   "saves under DIR (default: XDG folders)")
        ->option_text("DIR");
    std::string device = "phone";
    app.add_option("--device", device, "Device profile of headless runs: phone (default), tablet or desktop")
        ->option_text("KIND")
        ->check(CLI::IsMember({"phone", "tablet", "desktop"}));
    CLI::Option* logFile =
        app.add_option("--log-file", options.logFile, "Also append every log line to FILE")->option_text("FILE");
    app.add_option("--log", options.log,
                   "Write the log to FILE instead of standard output (warnings and errors still reach standard "
                   "error), or to standard output with -; default: the window's to quenby.log in the state folder "
                   "($XDG_STATE_HOME/quenby, or DIR/state with --data-dir), a headless run's to standard output")
        ->option_text("FILE|-")
        ->excludes(logFile);
    app.add_option("--script", options.script, "Play the timed input commands of FILE")
        ->option_text("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot-dir", options.screenshotDir,
                   "Write the pictures of the script's screenshot commands into DIR (default: the current folder)")
        ->option_text("DIR");
    app.add_option("--server", options.server,
                   "Base address of the content server (default: the one kept with --remember, else "
                   "https://localhost:8443)")
        ->option_text("URL")
        ->check(CLI::Validator(
            [](std::string& url) {
                while (url.ends_with('/')) url.pop_back();
                return url.starts_with("https://") && url.size() > 8 ? std::string()
                                                                     : "the address must begin with https://";
            },
            "URL"));
    app.add_option("--ca-file", options.caFile,
                   "Also trust the certificates in PEM file FILE (the CA of a private content server)")
        ->option_text("FILE")
        ->check(CLI::ExistingFile);

    app.add_option("--spatial-sound", options.spatialSound,
                   "on (default): a film's ambisonic sound turns with your head; off: it plays as it is, "
                   "head-locked")
        ->option_text("on|off")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_flag("--remember", options.remember,
                 "Keep --server, --ca-file and --spatial-sound in the stored settings: later runs without them "
                 "(the desktop's quenby:// handler) reach the same server");
    app.add_flag("--no-video-output", options.noVideoOutput,
                 "Headless: decode films without drawing their frames into the screens");

    std::string modality;
    app.add_option("--modality", modality, "Open this flavour directly: Oculus, Cardboard or NoVR")
        ->option_text("FLAVOUR")
        ->check(CLI::IsMember({"Oculus", "Cardboard", "NoVR"}));
    CLI::Option* deeplink =
        app.add_option(
               "--deeplink", options.deeplink,
               "Open the link URL (quenby://content?id=N; any other is refused); a player already running takes it "
               "instead")
            ->option_text("URL")
            ->check(kContentLink);
    // The desktop hands a quenby:// link over as the one plain argument; a film file or address
    // plays directly.
    std::string link;
    app.add_option("LINK", link,
                   "A quenby:// link to open, as with --deeplink (the desktop's link handler runs quenby LINK); or a "
                   "film, a file or an https:// address, to play directly (the phone's flavour unless --modality "
                   "says; Back or the film's end ends the run); its layout comes from the film's own spherical and "
                   "stereo metadata (an address's read first, within 5 s), else from its name (_360, _180, _fisheye, "
                   "_eac, _TB, _SBS, _3D_SBS, ...), else "
                   "from the frame's shape (2:1 is 360 degrees); its text tracks and a FILE.srt or FILE.vtt beside "
                   "it are its subtitles. A film dropped on the window plays the same way")
        ->option_text("URL|FILE")
        ->check(kLinkOrFilm)
        ->excludes(deeplink);
    app.add_option("--language", options.language,
                   "Show captions and notices in CODE: it or en (default: the locale's language, LC_ALL, "
                   "LC_MESSAGES or LANG, where the player has its texts, else it); subtitle tracks of that "
                   "language come first")
        ->option_text("CODE")
        ->check(CLI::Validator(
            [](const std::string& code) {
                return LanguageChoice::Offered(code) ? std::string() : "the player has texts in it and en only";
            },
            "CODE"));
    app.add_option("--push", options.push, "Receive push messages from the MQTT broker at mqtt://HOST:PORT")
        ->option_text("URL")
        ->check([](const std::string& url) {
            return Platform::MqttAddress::Parse(url) ? std::string() : "not an address of the form mqtt://HOST:PORT";
        });
    // Not in the help: only the end-to-end tests shorten the wait, to meet stalled servers quickly.
    app.add_option("--test-call-timeout", options.testCallTimeout, "Seconds a server call waits (tests only)")
        ->check(CLI::PositiveNumber)
        ->group("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        std::exit(0);
    } catch (const CLI::CallForVersion&) {
        std::puts(kVersion);
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        for (char& c : message)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "quenby: %s (see quenby --help)\n", message.c_str());
        std::exit(2);
    }
    if (ContentLink::IdOf(link))
        options.deeplink = link;
    else
        options.film = link;
    options.device = *Platform::DeviceKindFromString(device);
    for (BuildModality m : {BuildModality::Oculus, BuildModality::Cardboard, BuildModality::NoVR})
        if (ToString(m) == modality) options.modality = m;
    return options;
}

}  // namespace Quenby
