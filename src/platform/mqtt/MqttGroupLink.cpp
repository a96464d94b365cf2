#include "platform/mqtt/MqttGroupLink.h"

#include <mosquitto.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Quenby::Platform {

MqttGroupLink::MqttGroupLink(Engine& engine, MqttAddress address, bool paced)
    : m_engine(engine), m_address(std::move(address)), m_paced(paced) {
    const std::string& deviceId = engine.GetDevice().uniqueId;
    if (deviceId.empty() || deviceId.find_first_of("+#/") != std::string::npos)
        throw std::runtime_error("group: the device id \"" + deviceId + "\" cannot name an MQTT topic");
    const std::string base = "quenby/devices/" + deviceId;
    m_commandTopic = base + "/group";
    m_stateTopic = base + "/state";
    if (mosquitto_lib_init() != MOSQ_ERR_SUCCESS) throw std::runtime_error("group: libmosquitto cannot start");
    m_client = mosquitto_new(nullptr, true, this);
    if (!m_client) throw std::runtime_error("group: cannot make an MQTT client");
    mosquitto_connect_callback_set(m_client, &MqttGroupLink::OnConnect);
    mosquitto_message_callback_set(m_client, &MqttGroupLink::OnMessage);
    mosquitto_disconnect_callback_set(m_client, &MqttGroupLink::OnDisconnect);
    const std::string gone = "{\"state\":\"gone\"}";
    mosquitto_will_set(m_client, m_stateTopic.c_str(), static_cast<int>(gone.size()), gone.data(), 0, false);
    // Reconnects by itself (the library's loop) when the broker comes back.
    int rc = mosquitto_connect_async(m_client, m_address.host.c_str(), m_address.port, kGroupKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(m_client);
    if (rc != MOSQ_ERR_SUCCESS) {
        Log::Line("group: cannot reach the MQTT broker at " + m_address.host + ":" + std::to_string(m_address.port) +
                  ": " + mosquitto_strerror(rc));
        return;
    }
    m_started = true;
    m_engine.AddFramePump(*this);
}

MqttGroupLink::~MqttGroupLink() {
    if (m_started) {
        m_engine.RemoveFramePump(*this);
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
}

void MqttGroupLink::OnConnect(mosquitto*, void* self, int rc) {
    auto& link = *static_cast<MqttGroupLink*>(self);
    if (rc != 0) {
        Log::Line("group: the MQTT broker at " + link.m_address.host + ":" + std::to_string(link.m_address.port) +
                  " refused the connection: " + mosquitto_connack_string(rc));
        return;
    }
    // A clean session: the subscription is made anew on every connection.
    mosquitto_subscribe(link.m_client, nullptr, link.m_commandTopic.c_str(), 1);
    link.m_connected = true;
}

void MqttGroupLink::OnDisconnect(mosquitto*, void* self, int) {
    static_cast<MqttGroupLink*>(self)->m_connected = false;
}

void MqttGroupLink::Poll() {
    if (m_paced && m_connected)
        std::this_thread::sleep_until(m_engine.FrameStartTime() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(m_engine.DeltaTime())));
}

void MqttGroupLink::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto& link = *static_cast<MqttGroupLink*>(self);
    if (!message->topic || link.m_commandTopic != message->topic) {
        Log::Line("group: a message on another topic than " + link.m_commandTopic + " was ignored");
        return;
    }
    const auto size = static_cast<std::size_t>(std::max(message->payloadlen, 0));
    if (size > kMaxCommandBytes) {
        Log::Line("group: a command of " + std::to_string(size) + " bytes was ignored (at most " +
                  std::to_string(kMaxCommandBytes) + ")");
        return;
    }
    std::lock_guard lock(link.m_mutex);
    if (link.m_commands.size() == kMaxQueued) link.m_commands.pop_front();
    link.m_commands.emplace_back(static_cast<const char*>(message->payload), size);
}

std::vector<std::string> MqttGroupLink::TakeCommands() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> taken(std::make_move_iterator(m_commands.begin()),
                                   std::make_move_iterator(m_commands.end()));
    m_commands.clear();
    return taken;
}

void MqttGroupLink::PublishState(const std::string& payload) {
    if (!m_started) return;
    // Fails only while the connection is down; the next state goes out once it is back.
    mosquitto_publish(m_client, nullptr, m_stateTopic.c_str(), static_cast<int>(payload.size()), payload.data(), 0,
                      false);
}

}  // namespace Quenby::Platform
