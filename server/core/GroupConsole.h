#pragma once
// The console's calls of group viewing (session and CSRF token checked by ConsoleHandlers first):
//   GET  /console/api/group          → data {"broker": whether the server has one, "devices": the
//                                      devices listed (see GroupHub::Devices), "group": the group
//                                      playing now {"content", "devices", "position_ms", "at",
//                                      "playing"} or null}
//   POST /console/api/group/start    {"content": N, "devices": [ID, …] (missing or empty: every
//                                      device online)} — each starts content N at one moment
//   POST /console/api/group/pause    holds the group where it is
//   POST /console/api/group/resume   plays on from there
//   POST /console/api/group/seek     {"position_ms": P}
//   POST /console/api/group/stop
// A change answers the same data as GET. Without a broker every change is refused (409).
// Safe to call from many threads at once.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace QuenbyServer {

class GroupHub;
class LiveCatalog;

class GroupConsole {
public:
    // Time between a command and the moment it takes effect, for the players to get it (and, for a
    // start, to open the film).
    static constexpr std::int64_t kStartLeadMs = 4000;
    static constexpr std::int64_t kChangeLeadMs = 1000;

    // `hub`: none when the server has no broker.
    GroupConsole(GroupHub* hub, LiveCatalog& catalog);

    static bool Serves(const std::string& path) { return path.starts_with("/console/api/group"); }
    // Throws ApiError for a refused call.
    nlohmann::json Handle(const HttpRequest& request);

private:
    struct Group {
        int content = 0;
        std::vector<std::string> devices;
        std::int64_t positionMs = 0;
        std::int64_t atMs = 0;
        bool playing = false;
        std::int64_t PositionAt(std::int64_t nowMs) const;
    };
    nlohmann::json Data() const;
    void Start(const nlohmann::json& body, std::int64_t now);
    void Move(const std::string& call, const nlohmann::json& body, std::int64_t now);

    GroupHub* m_hub;
    LiveCatalog& m_catalog;
    mutable std::mutex m_mutex;
    std::optional<Group> m_group;
};

}  // namespace QuenbyServer
