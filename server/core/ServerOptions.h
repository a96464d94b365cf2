#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace QuenbyServer {

struct HttpsEngineSettings;

// The host and port the server listens on; port 0 asks for any free port.
struct ListenAddress {
    std::string host;
    int port = 0;

    // "HOST:PORT", with an IPv6 host in brackets ("[::1]:8443"). Throws when malformed.
    static ListenAddress Parse(const std::string& text);
};

// The server's settings as given on the command line; empty ones take the defaults below.
struct ServerOptions {
    static constexpr const char* kDefaultListen = "127.0.0.1:8443";

    std::string listen = kDefaultListen;
    std::filesystem::path contentDir{};
    std::filesystem::path certFile{};  // default CONTENT/tls/server.pem
    std::filesystem::path keyFile{};   // default CONTENT/tls/server.key
    std::string storeUrl{};            // default sqlite:CONTENT/quenby.db
    std::string publicUrl{};           // default https://HOST:PORT of the listen address
    int threads = 0;                   // I/O threads; 0: one per processor, at most 4
    int maxConnections = 4096;
    int maxPerAddress = 256;
    int silentBudget = 128;        // connections that have sent nothing yet
    double silentGrace = 1;        // seconds a silent connection is spared beyond that budget
    double handshakeTimeout = 10;  // seconds, like the other time-outs
    double headTimeout = 10;
    double bodyTimeout = 30;
    double idleTimeout = 60;
    double sendTimeout = 30;
    std::uint64_t maxUploadMib = 16384;  // largest film the console takes
    std::string mqtt{};                  // the broker of group viewing, mqtt://HOST:PORT; empty: none

    std::filesystem::path CatalogFile() const;
    std::filesystem::path MediaDir() const;
    std::filesystem::path OperatorPasswordFile() const;  // CONTENT/operator-password
    std::filesystem::path UploadDir() const;             // CONTENT/.uploads, films on their way in
    std::filesystem::path CertFile() const;
    std::filesystem::path KeyFile() const;
    std::string StoreUrl() const;

    // The base of media addresses, without a trailing "/". The default names the listen host (or
    // localhost when listening on every interface) and the port actually bound.
    std::string PublicUrl(int boundPort) const;

    HttpsEngineSettings EngineSettings() const;

    // Throws, naming the setting, when one is malformed.
    void Check() const;
};

}  // namespace QuenbyServer
