#pragma once

#include <cstdint>
#include <filesystem>

#include "core/ConsoleSessions.h"
#include "core/LiveCatalog.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "http/HttpsEngine.h"

namespace QuenbyServer {

class GroupConsole;
class MediaLibrary;
class Store;

// The operator console under /console/: its pages, and its JSON calls under /console/api/, which
// take and answer JSON bodies ({"status": "OK", "data": …} or {"status": "ERROR", "message": …}):
//   POST /console/api/sign-in         {"password"} → data {"csrf_token"}, and the session cookie
//   GET  /console/api/session         → data {"csrf_token"} of the signed-in session, else 401
//   POST /console/api/sign-out        ends the session
//   GET  /console/api/catalog         → data {"contents": every content as catalog.json has it, with
//                                     its "votes" {"total", "mean"}; "views": the view type names}
//   POST /console/api/catalog/edit    {"id", any of "name", "info", "tags", "view"}
//   POST /console/api/catalog/order   {"ids": every content id once, in the new order}
//   POST /console/api/catalog/remove  {"id"}; its media and thumbnail go too unless another
//                                     record uses them
//   POST /console/api/films           the film's bytes as the body, its percent-encoded file name
//                                     in X-File-Name: imported as `--add-film` does
//   /console/api/group…               group viewing (GroupConsole)
// Every change answers the catalog's data as it is after the change. Every call but sign-in needs
// the session cookie, and every POST but sign-in the session's CSRF token in the header
// X-CSRF-Token. Every change goes through CatalogWriter, and the live catalog takes it at once.
// A sign-in checks a slow hash and an import runs ffmpeg: call Handle off the connection threads.
// Safe to call from many threads at once.
class ConsoleHandlers {
public:
    static constexpr const char* kCookie = "quenby_console";

    struct Settings {
        std::filesystem::path contentDir;
        std::filesystem::path uploadDir;  // uploads arrive here, on the content folder's disk
        std::uint64_t uploadLimit = 0;    // bytes
        GroupConsole* group = nullptr;    // group viewing's calls, /console/api/group…
    };

    ConsoleHandlers(ConsoleSessions& sessions, LiveCatalog& catalog, const MediaLibrary& media, Store& store,
                    Settings settings);

    // Whether `path` is the console's.
    static bool Serves(const std::string& path);

    // How the body of a console request is read (see HttpsEngine::Planner): an upload goes to a
    // file, and only when its session, CSRF token and file name pass, checked before any of it is
    // read; every other body into memory.
    HttpsEngine::BodyPlan PlanBody(const HttpRequest& head) const;

    HttpResponse Handle(const HttpRequest& request) const;

private:
    HttpResponse SignIn(const HttpRequest& request) const;
    HttpResponse Call(const HttpRequest& request) const;
    // The request's session, or the refusal of a request without one (or without its CSRF token).
    std::optional<HttpResponse> SessionRefusal(const HttpRequest& request,
                                               std::optional<ConsoleSessions::Session>& session) const;
    HttpResponse Change(const HttpRequest& request) const;
    HttpResponse AddFilm(const HttpRequest& request) const;
    HttpResponse Contents() const;

    ConsoleSessions& m_sessions;
    LiveCatalog& m_catalog;
    const MediaLibrary& m_media;
    Store& m_store;
    const Settings m_settings;
};

}  // namespace QuenbyServer
