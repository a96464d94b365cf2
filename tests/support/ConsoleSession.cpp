#include "support/ConsoleSession.h"

#include <httplib.h>

#include <stdexcept>

namespace Quenby::Testing {

struct ConsoleSession::Impl {
    explicit Impl(const std::string& url) : client(url) {}
    httplib::Client client;
    httplib::Headers headers;

    static Answer Read(const httplib::Result& result) {
        if (!result) return {};
        return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
    }
};

ConsoleSession::ConsoleSession(const std::string& url, const std::string& caFile, const std::string& password)
    : m(std::make_unique<Impl>(url)) {
    m->client.set_ca_cert_path(caFile.c_str());
    m->client.enable_server_certificate_verification(true);
    m->client.set_read_timeout(30, 0);
    const httplib::Result signIn =
        m->client.Post("/console/api/sign-in", nlohmann::json{{"password", password}}.dump(), "application/json");
    if (!signIn || signIn->status != 200)
        throw std::runtime_error("console sign-in at " + url + " refused: " + (signIn ? signIn->body : "no answer"));
    const std::string cookie = signIn->get_header_value("Set-Cookie");
    m->headers = {{"Cookie", cookie.substr(0, cookie.find(';'))},
                  {"X-CSRF-Token", nlohmann::json::parse(signIn->body)["data"]["csrf_token"].get<std::string>()}};
}

ConsoleSession::~ConsoleSession() = default;

ConsoleSession::Answer ConsoleSession::Get(const std::string& call) {
    return Impl::Read(m->client.Get(("/console/api/" + call).c_str(), m->headers));
}

ConsoleSession::Answer ConsoleSession::Post(const std::string& call, const nlohmann::json& body) {
    return Impl::Read(m->client.Post(("/console/api/" + call).c_str(), m->headers, body.dump(), "application/json"));
}

}  // namespace Quenby::Testing
