#pragma once

#include "core/ConsoleSessions.h"
#include "core/LiveCatalog.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace QuenbyServer {

// The operator console under /console/: its pages, and its JSON calls under /console/api/, which
// take and answer JSON bodies ({"status": "OK", "data": …} or {"status": "ERROR", "message": …}):
//   POST /console/api/sign-in   {"password"} → data {"csrf_token"}, and the session cookie
//   GET  /console/api/session   → data {"csrf_token"} of the signed-in session, else 401
//   POST /console/api/sign-out  ends the session
//   GET  /console/api/catalog   → data {"contents": every content as catalog.json has it}
// Every call but sign-in needs the session cookie, and every POST but sign-in the session's CSRF
// token in the header X-CSRF-Token. A sign-in checks a slow hash: call these off the connection
// threads. Safe to call from many threads at once.
class ConsoleHandlers {
public:
    static constexpr const char* kCookie = "quenby_console";

    ConsoleHandlers(ConsoleSessions& sessions, const LiveCatalog& catalog);

    // Whether `path` is the console's.
    static bool Serves(const std::string& path);

    HttpResponse Handle(const HttpRequest& request) const;

private:
    HttpResponse SignIn(const HttpRequest& request) const;
    HttpResponse Call(const HttpRequest& request) const;

    ConsoleSessions& m_sessions;
    const LiveCatalog& m_catalog;
};

}  // namespace QuenbyServer
