#pragma once
// The group-viewing link on MQTT (libmosquitto), beside the push service on the same broker:
// the server's commands arrive on "quenby/devices/ID/group" and the player's state goes out on
// "quenby/devices/ID/state" (ID: the device's unique id). Only the command topic is subscribed,
// and a message on any other topic, or larger than kMaxCommandBytes, is dropped with a log line;
// at most kMaxQueued commands wait for the main thread (older ones give way). The broker marks
// the device gone (a "gone" state, its last will) when the connection drops.
//
// Threads: libmosquitto's network thread receives and queues; every public member is main-thread
// only. Pacing: a group plays in wall time, so with `paced` set (headless runs) Poll holds each
// frame to its frame time in wall time while the link is connected.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/FramePump.h"
#include "platform/mqtt/MqttPushService.h"
#include "platform/services/GroupLink.h"

struct mosquitto;
struct mosquitto_message;

namespace Quenby::Platform {

class Engine;

class MqttGroupLink : public GroupLink, public FramePump {
public:
    static constexpr std::size_t kMaxCommandBytes = 4096;
    static constexpr std::size_t kMaxQueued = 32;
    // A dropped player is marked gone (its last will) within about one and a half of these.
    static constexpr int kGroupKeepAliveSeconds = 10;

    MqttGroupLink(Engine& engine, MqttAddress address, bool paced);
    ~MqttGroupLink() override;

    bool Available() const override { return true; }
    std::vector<std::string> TakeCommands() override;
    void PublishState(const std::string& payload) override;
    void Poll() override;

    const std::string& CommandTopic() const { return m_commandTopic; }
    const std::string& StateTopic() const { return m_stateTopic; }

private:
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnDisconnect(mosquitto*, void* self, int rc);

    Engine& m_engine;
    MqttAddress m_address;
    bool m_paced;
    std::atomic<bool> m_connected{false};
    std::string m_commandTopic;
    std::string m_stateTopic;
    mosquitto* m_client = nullptr;
    bool m_started = false;

    std::mutex m_mutex;  // guards the queue, which the network thread fills
    std::deque<std::string> m_commands;
};

}  // namespace Quenby::Platform
