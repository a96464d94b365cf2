/*
 * Connects to the MQTT broker, keeps a table of devices by id and publishes group commands to
 * them. The library's network thread calls OnConnect, which subscribes, and OnMessage, which
 * passes each state to Heard; Registered adds devices from the other side. Both go through Entry,
 * which keeps the table within kMaxDevices. Whether a device is online follows from the time it
 * was last heard, worked out at each question, so nothing has to expire entries. m_mutex guards
 * the table, while Send does not touch it.
 */
#include "core/GroupHub.h"

#include <mosquitto.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "core/ServerLog.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kTopicStart = "quenby/devices/";
constexpr std::string_view kStateEnd = "/state";
constexpr int kKeepAliveSeconds = 10;
constexpr std::size_t kMaxName = 128;
// A payload naming another state is dropped by DeviceState::Read. "unknown", the default of a
// device only registered, is not accepted from outside.
const char* const kStates[] = {"idle", "loading", "waiting", "playing", "paused", "gone"};

std::string Where(const BrokerAddress& broker) { return broker.host + ":" + std::to_string(broker.port); }

}  // namespace

BrokerAddress BrokerAddress::Parse(const std::string& url) {
    constexpr std::string_view scheme = "mqtt://";
    const auto refuse = [&] {
        return std::invalid_argument("--mqtt must be mqtt://[USER@]HOST[:PORT] (the password in " +
                                     std::string(kPasswordVariable) + "), not \"" + url + "\"");
    };
    if (!url.starts_with(scheme)) throw refuse();
    std::string rest = url.substr(scheme.size());
    BrokerAddress address;
    if (const std::size_t at = rest.find('@'); at != std::string::npos) {
        address.user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        if (address.user.empty() || address.user.find_first_of(":/") != std::string::npos) throw refuse();
    }
    const std::size_t colon = rest.rfind(':');
    // Brackets at both ends mean there is no port, so the colons inside belong to the address.
    const bool bracketed = rest.starts_with('[') && rest.ends_with(']');
    address.host = bracketed ? rest : rest.substr(0, colon);
    if (colon != std::string::npos && !bracketed) {
        const std::string port = rest.substr(colon + 1);
        // Parsing must use up the whole text, so "1883x" is refused, as are an empty port and a
        // number too large for an int.
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
        if (port.empty() || error != std::errc() || end != port.data() + port.size() || address.port < 1 ||
            address.port > 65535)
            throw refuse();
    }
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    // Also catches what the steps before left over, such as a second '@', a path after the host or
    // empty brackets.
    if (address.host.empty() || address.host.find_first_of("/?#@ []") != std::string::npos) throw refuse();
    return address;
}

// Only a payload that is too large, is not a JSON object or has no known state is refused as a
// whole. Any other member that is missing, of the wrong type or out of range falls back to its
// default.
std::optional<DeviceState> DeviceState::Read(const std::string& payload) {
    // OnMessage passes on at most one byte more than the limit, so an oversized message still
    // fails here instead of being read cut short.
    if (payload.size() > GroupHub::kMaxStateBytes) return std::nullopt;
    const Json json = Json::parse(payload, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    DeviceState state;
    const auto state_ = json.find("state");
    if (state_ == json.end() || !state_->is_string() ||
        std::find(std::begin(kStates), std::end(kStates), state_->get<std::string>()) == std::end(kStates))
        return std::nullopt;
    state.state = state_->get<std::string>();
    // The range is checked before the casts below, because converting a double that does not fit
    // the integer type is undefined. A value outside is dropped, not clamped: a speed of 12
    // becomes 1.
    const auto number = [&](const char* key, double low, double high) -> std::optional<double> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number()) return std::nullopt;
        const double value = it->get<double>();
        return value >= low && value <= high ? std::optional(value) : std::nullopt;
    };
    if (const auto name = json.find("name"); name != json.end() && name->is_string())
        state.name = name->get<std::string>().substr(0, kMaxName);
    state.content = static_cast<int>(number("content", 0, 2147483647).value_or(0));
    state.positionMs = static_cast<std::int64_t>(number("position_ms", 0, 1e11).value_or(0));
    state.offsetMs = number("offset_ms", -1e9, 1e9).value_or(0);
    state.speed = number("speed", 0, 10).value_or(1);
    state.sampledAt = static_cast<std::int64_t>(number("sampled_at", 0, 1e15).value_or(0));
    // Left empty when unusable, since 0 would be a real direction.
    state.yaw = number("yaw", -180, 180);
    state.pitch = number("pitch", -90, 90);
    return state;
}

// Keeps out '/', '+' and '#', which separate levels or act as wildcards in MQTT topics, so an id
// stays exactly one level.
bool GroupHub::ValidDeviceId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

GroupHub::GroupHub(BrokerAddress broker) : m_broker(std::move(broker)) {
    if (mosquitto_lib_init() != MOSQ_ERR_SUCCESS) throw std::runtime_error("group viewing: libmosquitto cannot start");
    // The client hands `this` to the callbacks, so the hub must stay at its address while the
    // client lives. True asks for a clean session.
    m_client = mosquitto_new(nullptr, true, this);
    if (!m_client) throw std::runtime_error("group viewing: cannot make an MQTT client");
    // Callbacks are set before the network thread starts, so no connection or message is missed.
    mosquitto_connect_callback_set(m_client, &GroupHub::OnConnect);
    mosquitto_message_callback_set(m_client, &GroupHub::OnMessage);
    if (!m_broker.user.empty()) {
        // Null when the variable is not set; the user name is then sent without a password.
        const char* password = std::getenv(BrokerAddress::kPasswordVariable);
        mosquitto_username_pw_set(m_client, m_broker.user.c_str(), password);
    }
    // Tries again by itself (the library's loop) while the broker is away.
    int rc = mosquitto_connect_async(m_client, m_broker.host.c_str(), m_broker.port, kKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(m_client);
    if (rc != MOSQ_ERR_SUCCESS) {
        // The destructor does not run when a constructor throws, so the client is freed here.
        mosquitto_destroy(m_client);
        throw std::runtime_error("group viewing: cannot reach the MQTT broker at " + Where(m_broker) +
                                 " (see --mqtt): " + mosquitto_strerror(rc));
    }
    m_started = true;
}

GroupHub::~GroupHub() {
    if (m_started) {
        // The order matters: disconnecting lets the network loop end, stopping waits for its
        // thread, and only then can the client go, as no callback can still be using it or the
        // hub.
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
}

void GroupHub::OnConnect(mosquitto*, void* self, int rc) {
    auto& hub = *static_cast<GroupHub*>(self);
    if (rc != 0) {
        ServerLog::Write("quenby-server: the MQTT broker at " + Where(hub.m_broker) +
                         " refused the connection: " + mosquitto_connack_string(rc));
        return;
    }
    ServerLog::Write("quenby-server: group viewing through the MQTT broker at " + Where(hub.m_broker));
    // Subscribing here rather than once in the constructor renews the subscription after each
    // reconnect, because a clean session leaves none at the broker.
    mosquitto_subscribe(hub.m_client, nullptr, "quenby/devices/+/state", 0);
}

void GroupHub::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    // A negative length would turn into a huge size in the cast below.
    if (!message->topic || message->payloadlen < 0) return;
    static_cast<GroupHub*>(self)->Heard(
        message->topic, std::string(static_cast<const char*>(message->payload),
                                    std::min(static_cast<std::size_t>(message->payloadlen), kMaxStateBytes + 1)));
}

// The caller must hold m_mutex and be done with the reference before releasing it, as a later call
// may erase the entry. It must also set touched: a new entry holds the clock's zero and would be
// the first to give way.
GroupHub::Device& GroupHub::Entry(const std::string& id) {
    auto found = m_devices.find(id);
    if (found != m_devices.end()) return found->second;
    if (m_devices.size() >= kMaxDevices) {
        // The table is full: the device heard of least recently gives way.
        m_devices.erase(std::min_element(m_devices.begin(), m_devices.end(), [](const auto& a, const auto& b) {
            return a.second.touched < b.second.touched;
        }));
    }
    return m_devices[id];
}

void GroupHub::Registered(const std::string& deviceId, const std::string& name) {
    if (!ValidDeviceId(deviceId)) return;
    std::lock_guard lock(m_mutex);
    Device& device = Entry(deviceId);
    // Only fills a gap, so a name the device gave in a state message is kept.
    if (device.last.name.empty()) device.last.name = name.substr(0, kMaxName);
    // heard is left alone: registering gets a device listed but does not make it online.
    device.touched = Clock::now();
}

void GroupHub::Heard(const std::string& topic, const std::string& payload) {
    const std::string_view path = topic;
    if (!path.starts_with(kTopicStart) || !path.ends_with(kStateEnd)) return;
    const std::string id(path.substr(kTopicStart.size(), path.size() - kTopicStart.size() - kStateEnd.size()));
    if (!ValidDeviceId(id)) return;
    // Parsed before the lock is taken and before Entry, so a bad message neither holds up other
    // threads nor pushes a device out of a full table.
    std::optional<DeviceState> state = DeviceState::Read(payload);
    if (!state) return;
    std::lock_guard lock(m_mutex);
    Device& device = Entry(id);
    // The whole last state is replaced below, so a message without a name would otherwise erase
    // the known one.
    if (state->name.empty()) state->name = device.last.name;
    if (state->state == "gone") {
        // The last will of a player whose connection dropped: known, no longer reachable.
        device.last.state = "gone";
        // Otherwise the device would count as online until kOnline had passed. Its last position
        // and content stay for the list.
        device.heard.reset();
    } else {
        device.last = std::move(*state);
        device.heard = Clock::now();
    }
    device.touched = Clock::now();
}

Json GroupHub::Devices() const {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    Json online = Json::array(), away = Json::array();
    for (const auto& [id, device] : m_devices) {
        // Only hidden, not erased: the entry keeps its name and shows again once the device is
        // heard or registered.
        if (now - device.touched > kListed) continue;
        // Must match the test in Online and OnlineDevices, or the console would offer devices that
        // a start refuses.
        const bool reachable = device.heard && now - *device.heard <= kOnline;
        const DeviceState& last = device.last;
        Json entry{{"device", id},
                   {"name", last.name},
                   {"reachable", reachable},
                   {"seen_seconds_ago",
                    device.heard ? Json(std::chrono::duration<double>(now - *device.heard).count()) : Json()},
                   {"state", reachable ? last.state : "out of reach"},
                   {"content", last.content},
                   {"position_ms", last.positionMs},
                   {"offset_ms", last.offsetMs},
                   {"speed", last.speed},
                   {"sampled_at", last.sampledAt},
                   {"yaw", last.yaw ? Json(*last.yaw) : Json()},
                   {"pitch", last.pitch ? Json(*last.pitch) : Json()}};
        (reachable ? online : away).push_back(std::move(entry));
    }
    // Both lists follow the map's order, so devices are sorted by id within the online and the
    // away part.
    for (Json& entry : away) online.push_back(std::move(entry));
    return online;
}

bool GroupHub::Online(const std::string& deviceId) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_devices.find(deviceId);
    return found != m_devices.end() && found->second.heard && Clock::now() - *found->second.heard <= kOnline;
}

// The ids come sorted and without duplicates from the map, so a group start can use them as they
// are.
std::vector<std::string> GroupHub::OnlineDevices() const {
    std::vector<std::string> ids;
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    for (const auto& [id, device] : m_devices)
        if (device.heard && now - *device.heard <= kOnline) ids.push_back(id);
    return ids;
}

// Goes on after a failure so that the other devices still get the command. An invalid id is
// skipped without making the result false. True means the library accepted the messages, not that
// the devices received them.
bool GroupHub::Send(const std::vector<std::string>& deviceIds, const Json& command) {
    const std::string payload = command.dump();
    bool sent = true;
    for (const std::string& id : deviceIds) {
        if (!ValidDeviceId(id)) continue;
        const std::string topic = std::string(kTopicStart) + id + "/group";
        // Quality of service 1 has delivery repeated until acknowledged. The message is not
        // retained, so a device that subscribes later does not act on an old command.
        const int rc = mosquitto_publish(m_client, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                         payload.data(), 1, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            ServerLog::Write("quenby-server: cannot send a group command to " + topic + ": " + mosquitto_strerror(rc));
            sent = false;
        }
    }
    return sent;
}

}  // namespace QuenbyServer
