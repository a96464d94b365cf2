#pragma once
// The console's handlers in process over a content folder of their own (operator password
// "secret") with a SQLite store beside it, and the calls a browser makes to them: the sign-in,
// then requests that carry its session cookie.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ConsoleHandlers.h"
#include "core/MediaLibrary.h"
#include "core/OperatorPassword.h"
#include "core/Store.h"
#include "core/StoreFactory.h"
#include "support/server/TestContent.h"

class ConsoleFixture : public testing::Test {
protected:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // A request from the loopback address; its path is the target without the query.
    static QuenbyServer::HttpRequest Request(const std::string& method, const std::string& target, Headers headers = {},
                                             std::string body = "") {
        return QuenbyServer::HttpRequest{"127.0.0.1",        method,         target, target.substr(0, target.find('?')),
                                         std::move(headers), std::move(body)};
    }

    static std::string HeaderOf(const QuenbyServer::HttpResponse& response, const std::string& name) {
        for (const auto& [key, value] : response.headers) {
            if (key == name) {
                return value;
            }
        }
        return "";
    }

    static nlohmann::json BodyOf(const QuenbyServer::HttpResponse& response) {
        return nlohmann::json::parse(response.body ? *response.body : "", nullptr, false);
    }

    QuenbyServer::HttpResponse SignIn(const std::string& password) {
        return m_console.Handle(Request("POST", "/console/api/sign-in", {{"Content-Type", "application/json"}},
                                        nlohmann::json{{"password", password}}.dump()));
    }

    // The cookie header of a signed-in session, and its CSRF token.
    std::pair<std::string, std::string> SignedIn() {
        const QuenbyServer::HttpResponse response = SignIn("secret");
        EXPECT_EQ(response.status, 200);
        const std::string cookie = HeaderOf(response, "Set-Cookie");
        const nlohmann::json token = BodyOf(response)["data"]["csrf_token"];
        return {cookie.substr(0, cookie.find(';')), token.is_string() ? token.get<std::string>() : ""};
    }

    TestContent m_content;
    QuenbyServer::MediaLibrary m_media{m_content.Dir() / "media"};
    QuenbyServer::LiveCatalog m_catalog{m_content.Dir() / "catalog.json", m_media};
    std::string m_stored = QuenbyServer::OperatorPassword::Hash("secret");
    QuenbyServer::ConsoleSessions m_sessions{[this] { return m_stored; }};
    std::unique_ptr<QuenbyServer::Store> m_store =
        QuenbyServer::StoreFactory::Open("sqlite:" + (m_content.Dir() / "quenby.db").string());
    QuenbyServer::ConsoleHandlers m_console{
        m_sessions, m_catalog, m_media, *m_store, {m_content.Dir(), m_content.Dir() / ".uploads", 1 << 20}};
};
