#include "core/ConsoleHandlers.h"

#include <openssl/crypto.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/ApiError.h"
#include "core/ApiHandlers.h"
#include "core/CatalogEdits.h"
#include "core/CatalogWriter.h"
#include "core/ConsoleAssets.h"
#include "core/ConsoleReply.h"
#include "core/FilmImport.h"
#include "core/GroupConsole.h"
#include "core/MediaLibrary.h"
#include "core/ServerLog.h"
#include "core/Store.h"
#include "core/ViewType.h"
#include "http/UploadedFile.h"
#include "http/UrlText.h"
#include "http/Utf8.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kPrefix = "/console/";
constexpr std::string_view kApiPrefix = "/console/api/";
constexpr std::string_view kFilms = "/console/api/films";
constexpr std::size_t kMaxFileName = 255;

HttpResponse Refusal(int status, const std::string& message) {
    return ApiHandlers::Error(status, message).ToHttpResponse();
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

// The body of a change as JSON; throws ApiError when it is not.
Json JsonBody(const HttpRequest& request) {
    if (!IsJson(request)) {
        throw ApiError(415, "the change must be sent as JSON (application/json)");
    }
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded()) {
        throw ApiError(400, "the change is not valid JSON");
    }
    return body;
}

// The uploaded film's own name from X-File-Name (percent-encoded UTF-8). It only names the film
// and guesses its view; where the film is stored is the import's choice. Throws ApiError when
// the name is missing or is more than one plain file name.
std::string UploadName(const HttpRequest& request) {
    const std::string name = UrlText::Decoded(request.Header("X-File-Name"), false);
    const bool plain = !name.empty() && name.size() <= kMaxFileName && name.front() != '.' && Utf8::IsValid(name) &&
                       std::none_of(name.begin(), name.end(), [](char c) {
                           return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                       });
    if (!plain) {
        throw ApiError(400, "the film's name (header X-File-Name, percent-encoded) must be a plain file name of 1 to " +
                                std::to_string(kMaxFileName) +
                                " bytes, not beginning with \".\", without \"/\", \"\\\" or control characters");
    }
    return name;
}

}  // namespace

ConsoleHandlers::ConsoleHandlers(ConsoleSessions& sessions, LiveCatalog& catalog, const MediaLibrary& media,
                                 Store& store, Settings settings)
    : m_sessions(sessions),
      m_catalog(catalog),
      m_media(media),
      m_store(store),
      m_settings(std::move(settings)),
      m_analytics(catalog, media, store) {}

bool ConsoleHandlers::Serves(const std::string& path) { return path == "/console" || path.starts_with(kPrefix); }

HttpsEngine::BodyPlan ConsoleHandlers::PlanBody(const HttpRequest& head) const {
    if (head.method != "POST" || head.path != kFilms) {
        return {};
    }
    std::optional<ConsoleSessions::Session> session;
    if (std::optional<HttpResponse> refusal = SessionRefusal(head, session)) {
        return {std::move(refusal), {}};
    }
    try {
        UploadName(head);
    } catch (const ApiError& refused) {
        return {Refusal(refused.Status(), refused.what()), {}};
    }
    std::error_code error;
    std::filesystem::create_directories(m_settings.uploadDir, error);
    std::filesystem::permissions(m_settings.uploadDir, std::filesystem::perms::owner_all, error);
    return {std::nullopt, m_settings.uploadDir, m_settings.uploadLimit};
}

HttpResponse ConsoleHandlers::Handle(const HttpRequest& request) const {
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (request.path.starts_with(kApiPrefix)) {
        if (request.method == "POST" && request.path == "/console/api/sign-in") {
            return SignIn(request);
        }
        try {
            return Call(request);
        } catch (const ApiError& refused) {
            return Refusal(refused.Status(), refused.what());
        } catch (const CatalogRefused& refused) {
            return Refusal(400, refused.what());
        }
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
    HttpResponse response = ConsoleOk(Json{{"csrf_token", session.csrfToken}});
    response.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + session.token +
                                                    "; Path=/console/; HttpOnly; Secure; SameSite=Strict");
    return response;
}

std::optional<HttpResponse> ConsoleHandlers::SessionRefusal(const HttpRequest& request,
                                                            std::optional<ConsoleSessions::Session>& session) const {
    session = m_sessions.Find(CookieValue(request, kCookie));
    if (!session) {
        return Refusal(401, "not signed in to the console (POST /console/api/sign-in)");
    }
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (!get && !SameToken(request.Header("X-CSRF-Token"), session->csrfToken)) {
        return Refusal(403, "the change lacks the session's CSRF token (header X-CSRF-Token)");
    }
    return std::nullopt;
}

HttpResponse ConsoleHandlers::Call(const HttpRequest& request) const {
    std::optional<ConsoleSessions::Session> session;
    if (std::optional<HttpResponse> refusal = SessionRefusal(request, session)) {
        return std::move(*refusal);
    }
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (get && request.path == "/console/api/session") {
        return ConsoleOk(Json{{"csrf_token", session->csrfToken}});
    }
    if (get && request.path == "/console/api/catalog") {
        return Contents();
    }
    if (post && request.path.starts_with("/console/api/catalog/")) {
        return Change(request);
    }
    if (m_settings.group && GroupConsole::Serves(request.path)) {
        return ConsoleOk(m_settings.group->Handle(request));
    }
    if (post && request.path == kFilms) {
        return AddFilm(request);
    }
    if (AnalyticsHandlers::Serves(request.path)) {
        return m_analytics.Handle(request);
    }
    if (post && request.path == "/console/api/sign-out") {
        m_sessions.SignOut(session->token);
        HttpResponse response = ConsoleOk(Json::object());
        response.headers.emplace_back(
            "Set-Cookie", std::string(kCookie) + "=; Path=/console/; Max-Age=0; HttpOnly; Secure; SameSite=Strict");
        return response;
    }
    return Refusal(404, "no such console call: " + request.method + " " + UrlText::Escaped(request.path));
}

HttpResponse ConsoleHandlers::Change(const HttpRequest& request) const {
    const std::string call = request.path.substr(std::string_view("/console/api/catalog/").size());
    if (call != "edit" && call != "order" && call != "remove") {
        return Refusal(404, "no such console call: POST " + UrlText::Escaped(request.path));
    }
    const Json body = JsonBody(request);
    std::vector<std::string> unused;
    CatalogWriter(m_settings.contentDir).Change([&](Json& catalog) {
        if (call == "edit") {
            CatalogEdits::Edit(catalog, body);
        } else if (call == "order") {
            CatalogEdits::Reorder(catalog, body);
        } else {
            unused = CatalogEdits::Remove(catalog, body);
        }
    });
    // The record is gone for good once the catalog is written; its files follow.
    for (const std::string& relative : unused) {
        if (const std::optional<std::filesystem::path> file = m_media.Find(relative)) {
            std::error_code error;
            if (!std::filesystem::remove(*file, error) && error) {
                ServerLog::Write("quenby-server: cannot remove " + file->string() + ": " + error.message());
            }
        }
    }
    return Contents();
}

HttpResponse ConsoleHandlers::AddFilm(const HttpRequest& request) const {
    const std::string name = UploadName(request);
    if (!request.upload) {
        return Refusal(400, "the film must be the body of POST " + std::string(kFilms));
    }
    FilmRequest film;
    film.file = request.upload->Path();
    film.fileName = name;
    film.moveFile = true;
    FilmImport::Added added;
    try {
        added = FilmImport::Add(m_settings.contentDir, film);
    } catch (const CatalogRefused&) {
        throw;
    } catch (const std::runtime_error& failure) {
        ServerLog::Write("quenby-server: the console's upload " + UrlText::Escaped(name) +
                         " was not added: " + failure.what());
        return Refusal(422, std::string("the film was not added: ") + failure.what());
    }
    request.upload->Taken();
    ServerLog::Write(FilmImport::Describe(added));
    return Contents();
}

HttpResponse ConsoleHandlers::Contents() const {
    m_catalog.ReloadIfChanged();
    Json views = Json::array();
    const std::string names = ViewTypeNames(",");
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find(',', start), names.size());
        views.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    Json contents = m_catalog.Current().catalog->Listing();
    const std::map<int, RatingSummary> summaries = m_store.Summaries();
    for (Json& content : contents) {
        const auto summary = summaries.find(content["id"].get<int>());
        const RatingSummary votes = summary == summaries.end() ? RatingSummary{} : summary->second;
        content["votes"] = Json{{"total", votes.Total()}, {"mean", votes.Mean()}};
    }
    return ConsoleOk(Json{{"contents", std::move(contents)}, {"views", std::move(views)}});
}

}  // namespace QuenbyServer
