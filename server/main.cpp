// quenby-server: the reference content server of the Quenby player.

#include <CLI/CLI.hpp>

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "core/CatalogWatcher.h"
#include "core/ContentServer.h"
#include "core/FilmImport.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/OperatorPassword.h"
#include "core/PasswordPrompt.h"
#include "core/ServerLog.h"
#include "core/ServerOptions.h"
#include "core/StoreFactory.h"

namespace {

using namespace QuenbyServer;

// Stops the server from one thread that waits for SIGINT and SIGTERM, which every other thread
// blocks: Block() comes before the server starts any thread. SIGUSR1 releases the waiting thread
// when the server ends by itself.
class StopOnSignal {
public:
    static sigset_t Block() {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        return signals;
    }

    explicit StopOnSignal(ContentServer& server) {
        m_waiter = std::thread([&server, signals = Block()] {
            int received = 0;
            sigwait(&signals, &received);
            if (received != SIGUSR1) {
                ServerLog::Write(std::string("quenby-server: stopping on ") +
                                 (received == SIGINT ? "SIGINT" : "SIGTERM"));
                server.Stop();
            }
        });
    }

    ~StopOnSignal() {
        pthread_kill(m_waiter.native_handle(), SIGUSR1);
        m_waiter.join();
    }

private:
    std::thread m_waiter;
};

int Serve(const ServerOptions& options) {
    options.Check();
    StopOnSignal::Block();
    const MediaLibrary media(options.MediaDir());
    LiveCatalog catalog(options.CatalogFile(), media);
    const std::unique_ptr<Store> store = StoreFactory::Open(options.StoreUrl());
    ContentServer server(options, *store, catalog, media);
    server.Bind();
    ServerLog::Write("quenby-server: " + std::to_string(catalog.Current().catalog->Size()) + " contents from " +
                     options.contentDir.string() + ", store " + StoreFactory::Redacted(options.StoreUrl()) +
                     ", listening on " + options.listen + ", media at " + server.PublicUrl() + "/media/");
    const CatalogWatcher watcher(catalog, std::chrono::seconds(1));
    StopOnSignal stopOnSignal(server);
    server.Run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    CLI::App app(
        "quenby-server: serves a Quenby content folder (catalog, media, votes) over HTTPS.\n"
        "Endpoints: GET /, POST /api, POST /contents/api, GET /ws/device/ID/ratings,\n"
        "POST /ws/device/ID/rate, GET /media/PATH (byte ranges, validators), the operator console at\n"
        "/console/. A changed catalog.json is taken within a second (one that does not load is refused\n"
        "and logged). Stop it with Ctrl-C or SIGTERM.",
        "quenby-server");
    app.set_version_flag("--version", "quenby-server " QUENBY_VERSION);
    app.add_option("--content", options.contentDir,
                   "Content folder: catalog.json, media/ and, by default, tls/ and the SQLite store")
        ->required();
    app.add_option("--listen", options.listen, "Address to listen on, HOST:PORT (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--cert", options.certFile, "TLS certificate chain, PEM [default: CONTENT/tls/server.pem]");
    app.add_option("--key", options.keyFile, "TLS private key, PEM [default: CONTENT/tls/server.key]");
    app.add_option("--db", options.storeUrl,
                   "Store: sqlite:PATH or postgresql://USER@HOST/DATABASE (a libpq URL; keep passwords in\n"
                   "PGPASSWORD or ~/.pgpass rather than on the command line) [default: sqlite:CONTENT/quenby.db]");
    app.add_option("--public-url", options.publicUrl,
                   "Base of the media addresses in the catalog [default: https://HOST:PORT of --listen,\n"
                   "localhost for 0.0.0.0 or ::]");
    app.add_option("--mqtt", options.mqtt,
                   "MQTT broker of group viewing, mqtt://HOST:PORT: the console lists the players on it and\n"
                   "starts a film on several at once [default: none, no group viewing]");
    app.add_option("--threads", options.threads,
                   "Threads running the connections [default: 0, one per processor, at most 4]");
    app.add_option("--max-connections", options.maxConnections,
                   "Connections open at once; beyond it the longest idle one is closed for a new one, or new ones "
                   "wait while every one is at work")
        ->capture_default_str();
    app.add_option("--max-per-address", options.maxPerAddress,
                   "Connections open at once from one client address (raise it behind a proxy)")
        ->capture_default_str();
    app.add_option("--handshake-timeout", options.handshakeTimeout, "Seconds for a TLS handshake")
        ->capture_default_str();
    app.add_option("--head-timeout", options.headTimeout, "Seconds for a request head, from its first byte")
        ->capture_default_str();
    app.add_option("--body-timeout", options.bodyTimeout, "Seconds for a request body")->capture_default_str();
    app.add_option("--idle-timeout", options.idleTimeout,
                   "Seconds a kept-alive connection may wait for its next request")
        ->capture_default_str();
    app.add_option("--send-timeout", options.sendTimeout,
                   "Seconds a client may take no bytes of an answer before it is dropped")
        ->capture_default_str();
    app.add_option("--max-upload-mib", options.maxUploadMib, "Largest film the console takes, in MiB")
        ->capture_default_str();
    FilmRequest film;
    CLI::Option* addFilm =
        app.add_option("--add-film", film.file,
                       "Add the film FILE to the content folder (copy, thumbnail, catalog record) and end; a\n"
                       "running server offers it within a second");
    app.add_option("--title", film.title, "Title of the added film [default: its file name]")->needs(addFilm);
    app.add_option("--tags", film.tags, "Tags of the added film, \"#a #b\" [default: #live, or #livevr for 360°]")
        ->needs(addFilm);
    app.add_option(
           "--view", film.view,
           "View type of the added film: " + ViewTypeNames(", ") + "\n[default: guessed from its name and streams]")
        ->needs(addFilm);
    app.add_option("--info", film.info, "Description of the added film")->needs(addFilm);
    app.add_option("--fov", film.fov,
                   "Field of view of an added fisheye180-sbs film, degrees from 90 to 200 [default: 180]")
        ->needs(addFilm);
    bool setPassword = false;
    app.add_flag("--set-operator-password", setPassword,
                 "Read the console's operator password twice from standard input, store its salted hash in\n"
                 "CONTENT/operator-password and end; a running server takes it at the next sign-in")
        ->excludes(addFilm);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    try {
        if (setPassword) {
            OperatorPassword::Save(options.OperatorPasswordFile(), PasswordPrompt::ReadNew());
            std::fprintf(stderr, "quenby-server: operator password stored in %s\n",
                         options.OperatorPasswordFile().c_str());
            return 0;
        }
        if (!film.file.empty()) {
            std::puts(FilmImport::Describe(FilmImport::Add(options.contentDir, film)).c_str());
            return 0;
        }
        return Serve(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quenby-server: %s\n", failure.what());
        return 1;
    }
}
