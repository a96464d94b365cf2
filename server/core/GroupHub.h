#pragma once
// The server's end of group viewing, on an MQTT broker (libmosquitto): it hears the players'
// states on "quenby/devices/+/state", keeps the devices seen (and those registered through the
// player API, which may have no MQTT at all) and sends commands to "quenby/devices/ID/group".
// A state message is outside input: bounded in size, parsed safely, its device taken from the
// topic and checked; anything else is dropped.
//
// Threads: libmosquitto's network thread updates the table; every public member may be called
// from any thread.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct mosquitto;
struct mosquitto_message;

namespace QuenbyServer {

struct BrokerAddress {
    static constexpr const char* kPasswordVariable = "QUENBY_MQTT_PASSWORD";

    std::string user;  // empty: anonymous
    std::string host;
    int port = 1883;
    // "mqtt://[USER@]HOST[:PORT]"; throws, naming the setting, otherwise. The password of USER is
    // never part of it: it comes from the environment (kPasswordVariable).
    static BrokerAddress Parse(const std::string& url);
};

// What a device last said of itself.
struct DeviceState {
    std::string name;
    std::string state = "unknown";  // idle, loading, waiting, playing, paused, gone
    int content = 0;
    std::int64_t positionMs = 0;
    double offsetMs = 0;  // its own measure of how far it is ahead of the group (negative: behind)
    double speed = 1;
    std::int64_t sampledAt = 0;  // its wall clock when it said so, ms since 1970
    std::optional<double> yaw, pitch;

    // The state in `payload`, or none when it is no such state.
    static std::optional<DeviceState> Read(const std::string& payload);
};

class GroupHub {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxStateBytes = 4096;
    static constexpr std::size_t kMaxDevices = 1024;
    // A device heard within this is online; one heard (or registered) within kListed is listed.
    static constexpr std::chrono::seconds kOnline{15};
    static constexpr std::chrono::minutes kListed{10};

    explicit GroupHub(BrokerAddress broker);
    ~GroupHub();
    GroupHub(const GroupHub&) = delete;
    GroupHub& operator=(const GroupHub&) = delete;

    // A device registered through the player API (its id is its MQTT topic's).
    void Registered(const std::string& deviceId, const std::string& name);
    // A state heard on `topic` (the network thread's path, open for tests).
    void Heard(const std::string& topic, const std::string& payload);

    // The devices listed now, each {"device", "name", "reachable", "seen_seconds_ago" (null: never
    // over MQTT), and its last state's members}, online ones first.
    nlohmann::json Devices() const;
    // Whether `deviceId` is online now.
    bool Online(const std::string& deviceId) const;
    std::vector<std::string> OnlineDevices() const;

    // Publishes `command` to each device's command topic; false when the broker refused one.
    bool Send(const std::vector<std::string>& deviceIds, const nlohmann::json& command);

    // Whether `id` can be a device of ours (and so a topic level): 1 to 64 of [A-Za-z0-9_-].
    static bool ValidDeviceId(const std::string& id);

private:
    struct Device {
        DeviceState last;
        std::optional<Clock::time_point> heard;
        Clock::time_point touched;
    };
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    Device& Entry(const std::string& id);

    BrokerAddress m_broker;
    mosquitto* m_client = nullptr;
    bool m_started = false;
    mutable std::mutex m_mutex;
    std::map<std::string, Device> m_devices;
};

}  // namespace QuenbyServer
