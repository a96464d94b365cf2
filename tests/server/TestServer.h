#pragma once

#include <memory>
#include <string>

#include "server/TestClient.h"

class TestContent;

// The real server, in this process, serving a test content folder on 127.0.0.1 at a free port.
// It accepts connections as soon as the constructor returns (the socket is bound and listening)
// and stops, joining its thread, in the destructor.
class TestServer {
public:
    // `storeUrl` empty: the default SQLite store in the content folder.
    explicit TestServer(const TestContent& content, const std::string& storeUrl = "");
    ~TestServer();

    int Port() const;
    const std::string& PublicUrl() const;
    const std::string& StoreUrl() const;
    TestClient Client() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
