#pragma once

#include <functional>
#include <memory>
#include <string>

#include "support/server/TestClient.h"

class TestContent;

namespace QuenbyServer {
class LiveCatalog;
struct ServerOptions;
}  // namespace QuenbyServer

// The real server, in this process, serving a test content folder on 127.0.0.1 at a free port.
// It accepts connections as soon as the constructor returns (the socket is bound and listening)
// and stops, joining its thread, in the destructor.
class TestServer {
public:
    using Adjust = std::function<void(QuenbyServer::ServerOptions&)>;

    // `storeUrl` empty: the default SQLite store in the content folder. `adjust` changes the
    // options (time-outs, limits) before the server starts.
    explicit TestServer(const TestContent& content, const std::string& storeUrl = "", const Adjust& adjust = {});
    ~TestServer();

    int Port() const;
    const std::string& PublicUrl() const;
    const std::string& StoreUrl() const;
    TestClient Client() const;
    // The catalog the server answers from, to have it take a changed file at once.
    QuenbyServer::LiveCatalog& Catalog() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
