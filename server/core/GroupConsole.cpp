/*
 * Answers the console's group viewing calls and keeps the one group now playing. Handle sorts out
 * the call, Start and Move send a command through the hub, and Data then answers with the state
 * after the change. The group is stored as a position and the wall-clock moment it holds for, so
 * no timer runs and PositionAt works out the rest. m_mutex guards m_group and is held while a
 * command is sent, so changes reach the devices one after another.
 */
#include "core/GroupConsole.h"

#include <algorithm>
#include <chrono>

#include "core/ApiError.h"
#include "core/Catalog.h"
#include "core/GroupHub.h"
#include "core/LiveCatalog.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxGroup = GroupHub::kMaxDevices;

std::int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty body counts as {}, so pause, resume and stop need neither a body nor a Content-Type.
Json Body(const HttpRequest& request) {
    if (request.body.empty()) return Json::object();
    const std::string type = request.Header("Content-Type");
    // Cuts off parameters: "application/json; charset=utf-8" is compared as "application/json".
    if (type.substr(0, type.find(';')) != "application/json")
        throw ApiError(415, "the change must be sent as JSON (application/json)");
    // With exceptions off, bad JSON comes back as a discarded value, which the next line turns
    // into a 400.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw ApiError(400, "the change must be a JSON object");
    return body;
}

}  // namespace

// Before atMs, or while paused, the position stands still. With positionMs 60000 and atMs 10000, a
// playing group is at 60000 when nowMs is 9000 and at 62500 when it is 12500.
std::int64_t GroupConsole::Group::PositionAt(std::int64_t nowMs) const {
    return playing && nowMs > atMs ? positionMs + (nowMs - atMs) : positionMs;
}

GroupConsole::GroupConsole(GroupHub* hub, LiveCatalog& catalog) : m_hub(hub), m_catalog(catalog) {}

Json GroupConsole::Handle(const HttpRequest& request) {
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (get && request.path == "/console/api/group") return Data();
    const std::string prefix = "/console/api/group/";
    if (request.method != "POST" || !request.path.starts_with(prefix))
        throw ApiError(404, "no such console call: " + request.method + " " + request.path.substr(0, 64));
    const std::string call = request.path.substr(prefix.size());
    // Checked before the hub, so an unknown call gets 404 even on a server without a broker.
    if (call != "start" && call != "pause" && call != "resume" && call != "seek" && call != "stop")
        throw ApiError(404, "no such console call: POST " + request.path.substr(0, 64));
    // Start and Move use m_hub without a check of their own and rely on this one.
    if (!m_hub)
        throw ApiError(409, "group viewing needs an MQTT broker: start quenby-server with --mqtt mqtt://HOST:PORT");
    const Json body = Body(request);
    const std::int64_t now = WallMs();
    if (call == "start")
        Start(body, now);
    else
        Move(call, body, now);
    return Data();
}

void GroupConsole::Start(const Json& body, std::int64_t now) {
    const auto content = body.find("content");
    if (content == body.end() || !content->is_number_integer())
        throw ApiError(400, "a group start needs the whole number \"content\"");
    const int id = content->get<int>();
    if (!m_catalog.Current().catalog->HasContent(id))
        throw ApiError(404, "no content " + std::to_string(id) + " in the catalog");
    std::vector<std::string> devices;
    // A null or an empty list is treated like a missing one and chooses the devices online.
    if (const auto chosen = body.find("devices"); chosen != body.end() && !chosen->empty()) {
        if (!chosen->is_array() || chosen->size() > kMaxGroup)
            throw ApiError(400, "\"devices\" must be a list of at most " + std::to_string(kMaxGroup) + " device ids");
        for (const Json& device : *chosen) {
            if (!device.is_string() || !GroupHub::ValidDeviceId(device.get<std::string>()))
                throw ApiError(400, "\"devices\" must hold device ids");
            if (!m_hub->Online(device.get<std::string>()))
                throw ApiError(409, "the device " + device.get<std::string>() + " is out of reach");
            devices.push_back(device.get<std::string>());
        }
        // unique drops only neighbouring duplicates, hence the sort: b, a, b becomes a, b, and
        // each device gets one command.
        std::sort(devices.begin(), devices.end());
        devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    } else {
        devices = m_hub->OnlineDevices();
    }
    if (devices.empty()) throw ApiError(409, "no device is online to start the group on");
    // The film begins at position 0 once the start lead has passed; until then PositionAt stays at
    // 0.
    Group group{id, devices, 0, now + kStartLeadMs, true};
    std::lock_guard lock(m_mutex);
    if (!m_hub->Send(group.devices, Json{{"command", "play"},
                                         {"content", group.content},
                                         {"position_ms", group.positionMs},
                                         {"at", group.atMs}}))
        throw ApiError(502, "the MQTT broker did not take the start for every device");
    // Reached only when Send succeeded, so a refused start leaves the earlier group in place.
    m_group = std::move(group);
}

void GroupConsole::Move(const std::string& call, const Json& body, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    if (!m_group) throw ApiError(409, "no group is playing");
    Group& group = *m_group;
    Json command;
    if (call == "stop") {
        command = Json{{"command", "stop"}};
    } else if (call == "pause") {
        // The position must be taken first, since PositionAt reads the atMs and playing that the
        // next two lines overwrite.
        group.positionMs = group.PositionAt(now);
        group.atMs = now;
        group.playing = false;
        command = Json{{"command", "pause"}, {"position_ms", group.positionMs}};
    } else {
        std::int64_t position = group.PositionAt(now + kChangeLeadMs);
        if (call == "seek") {
            const auto to = body.find("position_ms");
            if (to == body.end() || !to->is_number_integer() || to->get<std::int64_t>() < 0 ||
                to->get<std::int64_t>() > 24LL * 3600 * 1000)
                throw ApiError(400, "a seek needs \"position_ms\", a whole number of milliseconds from 0 to 24 h");
            position = to->get<std::int64_t>();
        } else {
            // Returns before anything is sent, so the playing devices are not disturbed and Handle
            // still answers with the data.
            if (group.playing) return;  // a resume of a group playing already
            group.playing = true;
            position = group.positionMs;
        }
        // Resume and seek share this new starting point and the "seek" command. A seek to 30000
        // when now is 100000 sets atMs to 101000, so at 103500 a playing group is at 32500. A seek
        // of a paused group leaves it paused.
        group.positionMs = position;
        group.atMs = now + kChangeLeadMs;
        command = Json{{"command", "seek"}, {"position_ms", position}, {"at", group.atMs}, {"playing", group.playing}};
    }
    if (!m_hub->Send(group.devices, command))
        throw ApiError(502, "the MQTT broker did not take the " + call + " for every device");
    // A stop that fails has thrown by now, so the group is still there to be stopped again.
    if (call == "stop") m_group.reset();
}

Json GroupConsole::Data() const {
    // Stays null, and is answered as null, when no group is playing.
    Json group;
    {
        // The lock ends with this block, before Devices takes the hub's own lock, so the two are
        // not held together.
        std::lock_guard lock(m_mutex);
        if (m_group)
            group = Json{{"content", m_group->content},
                         {"devices", m_group->devices},
                         {"position_ms", m_group->PositionAt(WallMs())},
                         {"at", m_group->atMs},
                         {"playing", m_group->playing}};
    }
    return Json{{"broker", m_hub != nullptr}, {"devices", m_hub ? m_hub->Devices() : Json::array()}, {"group", group}};
}

}  // namespace QuenbyServer
