#include "core/ConsoleHandlers.h"

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

#include "core/ApiHandlers.h"
#include "core/ConsoleAssets.h"
#include "http/UrlText.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kPrefix = "/console/";
constexpr std::string_view kApiPrefix = "/console/api/";

HttpResponse Refusal(int status, const std::string& message) {
    return ApiHandlers::Error(status, message).ToHttpResponse();
}

HttpResponse Ok(Json data) {
    HttpResponse response = HttpResponse::Text(
        200, "application/json",
        Json{{"status", "OK"}, {"data", std::move(data)}}.dump(-1, ' ', false, Json::error_handler_t::replace));
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

bool IsJson(const HttpRequest& request) {
    const std::string type = request.Header("Content-Type");
    return type.substr(0, type.find(';')) == "application/json";
}

// The value of the cookie `name` in the request's Cookie header, empty when there is none.
std::string CookieValue(const HttpRequest& request, std::string_view name) {
    const std::string header = request.Header("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        std::string_view pair = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        while (pair.starts_with(' ')) {
            pair.remove_prefix(1);
        }
        if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=') {
            return std::string(pair.substr(name.size() + 1));
        }
    }
    return "";
}

bool SameToken(const std::string& given, const std::string& expected) {
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

}  // namespace

ConsoleHandlers::ConsoleHandlers(ConsoleSessions& sessions, const LiveCatalog& catalog)
    : m_sessions(sessions), m_catalog(catalog) {}

bool ConsoleHandlers::Serves(const std::string& path) { return path == "/console" || path.starts_with(kPrefix); }

HttpResponse ConsoleHandlers::Handle(const HttpRequest& request) const {
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (request.path.starts_with(kApiPrefix)) {
        if (request.method == "POST" && request.path == "/console/api/sign-in") {
            return SignIn(request);
        }
        return Call(request);
    }
    if (get && request.path == "/console") {
        HttpResponse moved = HttpResponse::Text(301, "text/plain; charset=utf-8", "the console is at /console/\n");
        moved.headers.emplace_back("Location", "/console/");
        return moved;
    }
    const std::string_view path = request.path == kPrefix ? "/console/index.html" : std::string_view(request.path);
    for (const ConsoleAsset& asset : ConsoleAssets()) {
        if (asset.path == path) {
            if (!get) {
                HttpResponse refusal = Refusal(
                    405, request.method + " is not allowed on " + UrlText::Escaped(request.path) + " (only GET, HEAD)");
                refusal.headers.emplace_back("Allow", "GET, HEAD");
                return refusal;
            }
            HttpResponse page = HttpResponse::Text(200, std::string(asset.contentType), std::string(asset.body));
            page.headers.emplace_back("Cache-Control", "no-cache");
            page.headers.emplace_back("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
            page.headers.emplace_back("X-Content-Type-Options", "nosniff");
            return page;
        }
    }
    return Refusal(404, "no such address: " + request.method + " " + UrlText::Escaped(request.path));
}

HttpResponse ConsoleHandlers::SignIn(const HttpRequest& request) const {
    if (!IsJson(request)) {
        return Refusal(415, "the sign-in body must be JSON (application/json): {\"password\": …}");
    }
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("password") || !body["password"].is_string()) {
        return Refusal(400, "the sign-in body must be a JSON object with the text \"password\"");
    }
    ConsoleSessions::Session session;
    switch (m_sessions.SignIn(body["password"].get<std::string>(), session)) {
        case ConsoleSessions::SignInResult::kTooManyAttempts:
            return Refusal(429, "too many sign-in attempts; try again in a minute");
        case ConsoleSessions::SignInResult::kNoPassword:
            return Refusal(403, "no operator password is set; set one with quenby-server --set-operator-password");
        case ConsoleSessions::SignInResult::kWrongPassword:
            return Refusal(401, "wrong password");
        case ConsoleSessions::SignInResult::kSignedIn:
            break;
    }
    HttpResponse response = Ok(Json{{"csrf_token", session.csrfToken}});
    response.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + session.token +
                                                    "; Path=/console/; HttpOnly; Secure; SameSite=Strict");
    return response;
}

HttpResponse ConsoleHandlers::Call(const HttpRequest& request) const {
    const std::optional<ConsoleSessions::Session> session = m_sessions.Find(CookieValue(request, kCookie));
    if (!session) {
        return Refusal(401, "not signed in to the console (POST /console/api/sign-in)");
    }
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (!get && !SameToken(request.Header("X-CSRF-Token"), session->csrfToken)) {
        return Refusal(403, "the change lacks the session's CSRF token (header X-CSRF-Token)");
    }
    if (get && request.path == "/console/api/session") {
        return Ok(Json{{"csrf_token", session->csrfToken}});
    }
    if (get && request.path == "/console/api/catalog") {
        return Ok(Json{{"contents", m_catalog.Current().catalog->Listing()}});
    }
    if (request.method == "POST" && request.path == "/console/api/sign-out") {
        m_sessions.SignOut(session->token);
        HttpResponse response = Ok(Json::object());
        response.headers.emplace_back(
            "Set-Cookie", std::string(kCookie) + "=; Path=/console/; Max-Age=0; HttpOnly; Secure; SameSite=Strict");
        return response;
    }
    return Refusal(404, "no such console call: " + request.method + " " + UrlText::Escaped(request.path));
}

}  // namespace QuenbyServer
