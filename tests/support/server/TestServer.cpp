#include "support/server/TestServer.h"

#include <thread>

#include "core/ContentServer.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/ServerOptions.h"
#include "core/Store.h"
#include "core/StoreFactory.h"
#include "support/server/TestContent.h"

using namespace QuenbyServer;

struct TestServer::Impl {
    Impl(const TestContent& content, const std::string& url, const Adjust& adjust)
        : options(Options(content, url, adjust)),
          storeUrl(options.StoreUrl()),
          caFile(content.CaFile()),
          media(options.MediaDir()),
          catalog(options.CatalogFile(), media),
          store(StoreFactory::Open(storeUrl)),
          server(options, *store, catalog, media),
          port(server.Bind()),
          thread([this] { server.Run(); }) {}

    ~Impl() {
        server.Stop();
        thread.join();
    }

    static ServerOptions Options(const TestContent& content, const std::string& url, const Adjust& adjust) {
        ServerOptions options;
        options.contentDir = content.Dir();
        options.listen = "127.0.0.1:0";
        options.storeUrl = url;
        if (adjust) {
            adjust(options);
        }
        return options;
    }

    ServerOptions options;
    std::string storeUrl;
    std::filesystem::path caFile;
    MediaLibrary media;
    LiveCatalog catalog;
    std::unique_ptr<Store> store;
    ContentServer server;
    int port;
    std::thread thread;
};

TestServer::TestServer(const TestContent& content, const std::string& storeUrl, const Adjust& adjust)
    : m_impl(std::make_unique<Impl>(content, storeUrl, adjust)) {}

TestServer::~TestServer() = default;

int TestServer::Port() const { return m_impl->port; }

const std::string& TestServer::PublicUrl() const { return m_impl->server.PublicUrl(); }

const std::string& TestServer::StoreUrl() const { return m_impl->storeUrl; }

TestClient TestServer::Client() const { return TestClient(m_impl->port, m_impl->caFile); }

LiveCatalog& TestServer::Catalog() const { return m_impl->catalog; }
