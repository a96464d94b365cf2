#include "support/server/TestClient.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>

struct TestClient::Impl {
    Impl(int port, const std::filesystem::path& caFile) : client("127.0.0.1", port) {
        client.set_ca_cert_path(caFile.c_str());
        client.enable_server_certificate_verification(true);
        client.set_url_encode(false);
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true);
        client.set_connection_timeout(10);
        client.set_read_timeout(30);
    }

    static HttpAnswer ToAnswer(const httplib::Result& result) {
        HttpAnswer answer;
        if (result) {
            answer.status = result->status;
            answer.body = result->body;
            answer.headers.insert(result->headers.begin(), result->headers.end());
        } else {
            answer.body = httplib::to_string(result.error());
        }
        return answer;
    }

    httplib::SSLClient client;
};

std::string HttpAnswer::Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

nlohmann::json HttpAnswer::Json() const { return nlohmann::json::parse(body); }

TestClient::TestClient(int port, const std::filesystem::path& caFile) : m_impl(std::make_unique<Impl>(port, caFile)) {}
TestClient::TestClient(TestClient&&) noexcept = default;
TestClient::~TestClient() = default;

HttpAnswer TestClient::Get(const std::string& path, const Headers& headers) {
    return Impl::ToAnswer(m_impl->client.Get(path.c_str(), httplib::Headers(headers.begin(), headers.end())));
}

HttpAnswer TestClient::Head(const std::string& path) { return Impl::ToAnswer(m_impl->client.Head(path.c_str())); }

HttpAnswer TestClient::Post(const std::string& path, const std::string& body, const std::string& contentType,
                            const Headers& headers) {
    return Impl::ToAnswer(
        m_impl->client.Post(path.c_str(), httplib::Headers(headers.begin(), headers.end()), body, contentType.c_str()));
}

HttpAnswer TestClient::PostJson(const std::string& path, const std::string& jsonText) {
    return Post(path, "JSON=" + FormEncode(jsonText), "application/x-www-form-urlencoded");
}

std::string TestClient::FormEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}
