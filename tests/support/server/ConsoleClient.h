#pragma once
// A signed-in operator console over HTTPS, as a browser holds it: its session cookie and CSRF
// token go with every change. The content folder's operator password must be "secret".

#include <gtest/gtest.h>

#include <string>

#include "support/server/TestClient.h"
#include "support/server/TestServer.h"

class ConsoleClient {
public:
    explicit ConsoleClient(const TestServer& server) : m_client(server.Client()) {
        const HttpAnswer signIn = m_client.Post("/console/api/sign-in", R"({"password":"secret"})", "application/json");
        EXPECT_EQ(signIn.status, 200) << signIn.body;
        const std::string cookie = signIn.Header("Set-Cookie");
        m_headers = {{"Cookie", cookie.substr(0, cookie.find(';'))},
                     {"X-CSRF-Token", signIn.Json()["data"]["csrf_token"].get<std::string>()}};
    }

    HttpAnswer Change(const std::string& call, const std::string& json) {
        return m_client.Post("/console/api/" + call, json, "application/json", m_headers);
    }

    HttpAnswer Get(const std::string& call) { return m_client.Get("/console/api/" + call, m_headers); }

    HttpAnswer Upload(const std::string& bytes, const std::string& encodedName, bool withToken = true) {
        TestClient::Headers headers = m_headers;
        headers.emplace_back("X-File-Name", encodedName);
        if (!withToken) {
            headers.erase(headers.begin() + 1);
        }
        return m_client.Post("/console/api/films", bytes, "application/octet-stream", headers);
    }

    // The cookie and the CSRF token, as headers.
    const TestClient::Headers& Headers() const { return m_headers; }

private:
    TestClient m_client;
    TestClient::Headers m_headers;
};
