#pragma once

#include <memory>
#include <string>

namespace QuenbyServer {

class LiveCatalog;
class MediaLibrary;
class Store;
struct ServerOptions;

// The HTTPS front of the server (see HttpsEngine):
//   GET  /                         a small page, for reachability checks
//   POST /api                      device registration
//   POST /contents/api             the catalog of one owner
//   GET  /ws/device/{id}/ratings   the votes of one device
//   POST /ws/device/{id}/rate      one vote
//   POST /ws/device/{id}/viewing   batches of viewing sessions
//   GET  /media/PATH               the files of the media folder, with byte ranges and validators
// Media, the home page and votes are answered on the engine's threads (a vote is checked there
// and handed to the store's writer, which answers it after its commit); the other requests that
// query the store run on a few threads of their own. No request body is logged. Unknown addresses and refused requests
// answer {"status":"ERROR","message":…}.
class ContentServer {
public:
    // Loads the certificate and key; throws, naming the file, when they cannot be used.
    ContentServer(const ServerOptions& options, Store& store, LiveCatalog& catalog, const MediaLibrary& media);
    ~ContentServer();

    // Binds the listening socket and returns the port bound; from here on connections queue until
    // Run() serves them. Throws when the address cannot be bound.
    int Bind();

    // The base of media addresses; valid after Bind().
    const std::string& PublicUrl() const;

    // Serves until Stop().
    void Run();

    // Makes Run() return (or not start); callable from any thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace QuenbyServer
