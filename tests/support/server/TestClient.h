#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One answer as the client saw it.
struct HttpAnswer {
    int status = 0;  // 0 when the exchange failed
    std::string body;
    std::multimap<std::string, std::string> headers;

    std::string Header(const std::string& name) const;
    nlohmann::json Json() const;
};

// An HTTPS client of the test server on 127.0.0.1 that verifies the server's certificate against
// the test CA, keeping its connection open between requests as the player does. Paths are sent
// exactly as given. One client per thread.
class TestClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    TestClient(int port, const std::filesystem::path& caFile);
    TestClient(TestClient&&) noexcept;
    ~TestClient();

    HttpAnswer Get(const std::string& path, const Headers& headers = {});
    HttpAnswer Head(const std::string& path);
    HttpAnswer Post(const std::string& path, const std::string& body, const std::string& contentType,
                    const Headers& headers = {});

    // The player's request: a URL-encoded form with the one field "JSON" holding `jsonText`.
    HttpAnswer PostJson(const std::string& path, const std::string& jsonText);

    // Form encoding as the player does it: a space becomes "+", every byte other than letters,
    // digits and -_.~ becomes %XX.
    static std::string FormEncode(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
