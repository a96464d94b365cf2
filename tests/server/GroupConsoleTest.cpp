// Group viewing from the console's side, on a real mosquitto broker: the devices the server hears
// (and those it only knows from the player API), what it refuses to hear, and the commands a group
// start, pause, resume, seek and stop send to the chosen devices.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/GroupConsole.h"
#include "core/GroupHub.h"
#include "core/OperatorPassword.h"
#include "core/ServerOptions.h"
#include "support/BackgroundProcess.h"
#include "support/MosquittoBroker.h"
#include "support/server/ConsoleClient.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"

using namespace QuenbyServer;
using Quenby::Testing::BackgroundProcess;
using Quenby::Testing::MosquittoBroker;

namespace {

constexpr const char* kAnna = "a1a1a1a1";
constexpr const char* kBruno = "b2b2b2b2";

std::string State(const std::string& state, double yaw = 0) {
    return nlohmann::json{{"state", state},      {"name", "Headset"}, {"content", 2},
                          {"position_ms", 1200}, {"offset_ms", 3.5},  {"speed", 1.0},
                          {"sampled_at", 1},     {"yaw", yaw},        {"pitch", -10}}
        .dump();
}

std::int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every command the broker passes to a device's command topic, as "TOPIC PAYLOAD" lines.
class CommandListener {
public:
    explicit CommandListener(const MosquittoBroker& broker)
        : m_process("/usr/bin/stdbuf", {"-oL", "/usr/bin/mosquitto_sub", "-h", "127.0.0.1", "-p",
                                        std::to_string(broker.Port()), "-t", "quenby/devices/+/group", "-v", "-d"}) {
        EXPECT_TRUE(m_process.WaitForLine(std::regex("received SUBACK"))) << m_process.Output();
    }

    // The payload of the `count`-th command (from 1) sent to `device`.
    nlohmann::json Command(const std::string& device, int count) const {
        const std::regex line("quenby/devices/" + device + "/group (\\{.*\\})");
        std::string found;
        m_process.WaitForOutput(
            [&](const std::string& output) {
                int seen = 0;
                for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
                     ++it)
                    if (++seen == count) found = (*it)[1];
                return !found.empty();
            },
            std::chrono::seconds(20));
        return found.empty() ? nlohmann::json() : nlohmann::json::parse(found);
    }

    // How many commands `device` got so far.
    std::size_t Count(const std::string& device) const {
        const std::string output = m_process.Output();
        const std::regex line("quenby/devices/" + device + "/group \\{");
        return static_cast<std::size_t>(
            std::distance(std::sregex_iterator(output.begin(), output.end(), line), std::sregex_iterator()));
    }

private:
    BackgroundProcess m_process;
};

class GroupConsoleTest : public ::testing::Test {
protected:
    GroupConsoleTest() { OperatorPassword::Save(m_content.Dir() / "operator-password", "secret"); }

    // The devices the console lists, once `done` holds for them (or after 20 s).
    nlohmann::json DevicesWhen(ConsoleClient& console, const std::function<bool(const nlohmann::json&)>& done) {
        nlohmann::json devices;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            devices = console.Get("group").Json()["data"]["devices"];
            if (done(devices)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return devices;
    }

    static const nlohmann::json* Find(const nlohmann::json& devices, const std::string& id) {
        for (const auto& device : devices)
            if (device["device"] == id) return &device;
        return nullptr;
    }

    MosquittoBroker m_broker;
    TestContent m_content;
};

TEST_F(GroupConsoleTest, WithoutABrokerTheConsoleSaysWhatItNeeds) {
    TestServer server(m_content);
    ConsoleClient console(server);
    const HttpAnswer listing = console.Get("group");
    ASSERT_EQ(listing.status, 200) << listing.body;
    EXPECT_EQ(listing.Json()["data"]["broker"], false);
    const HttpAnswer start = console.Change("group/start", R"({"content":1})");
    EXPECT_EQ(start.status, 409);
    EXPECT_NE(start.body.find("needs an MQTT broker"), std::string::npos) << start.body;
}

TEST_F(GroupConsoleTest, ListsDevicesHeardAndRegisteredOnesAsOutOfReach) {
    TestServer server(m_content, "", [&](ServerOptions& options) { options.mqtt = m_broker.Url(); });
    ConsoleClient console(server);
    ASSERT_TRUE(server.Client()
                    .PostJson("/api", nlohmann::json{{"request_type", "device_registration"},
                                                     {"data", {{"imei", kBruno}, {"name", "Phone of Bruno"}}}}
                                          .dump())
                    .status == 200);
    // What the server must not take as a device: another topic, a bad id, malformed or oversized
    // states. They go first, so that once the good one is listed they have been heard too.
    m_broker.Publish("quenby/devices/c3c3c3c3/other", State("playing"), false);
    m_broker.Publish("quenby/devices/bad id/state", State("playing"), false);
    m_broker.Publish("quenby/devices/d4d4d4d4/state", "{not json", false);
    m_broker.Publish("quenby/devices/e5e5e5e5/state", R"({"state":"dancing"})", false);
    m_broker.Publish("quenby/devices/f6f6f6f6/state",
                     R"({"state":"idle","name":")" + std::string(GroupHub::kMaxStateBytes, 'x') + "\"}", false);
    m_broker.Publish(std::string("quenby/devices/") + kAnna + "/state", State("playing", 45), false);

    const nlohmann::json devices = DevicesWhen(console, [&](const nlohmann::json& d) { return Find(d, kAnna); });
    ASSERT_EQ(devices.size(), 2u) << devices.dump();
    const nlohmann::json& anna = devices[0];
    EXPECT_EQ(anna["device"], kAnna);
    EXPECT_EQ(anna["reachable"], true);
    EXPECT_EQ(anna["state"], "playing");
    EXPECT_EQ(anna["yaw"], 45);
    const nlohmann::json& bruno = devices[1];
    EXPECT_EQ(bruno["device"], kBruno);
    EXPECT_EQ(bruno["name"], "Phone of Bruno");
    EXPECT_EQ(bruno["reachable"], false);
    EXPECT_EQ(bruno["state"], "out of reach");
    EXPECT_TRUE(bruno["seen_seconds_ago"].is_null());

    // A player whose connection dropped (its last will) is out of reach too.
    m_broker.Publish(std::string("quenby/devices/") + kAnna + "/state", R"({"state":"gone"})", false);
    const nlohmann::json after = DevicesWhen(
        console, [&](const nlohmann::json& d) { return Find(d, kAnna) && !(*Find(d, kAnna))["reachable"]; });
    ASSERT_TRUE(Find(after, kAnna));
    EXPECT_EQ((*Find(after, kAnna))["state"], "out of reach");
}

TEST_F(GroupConsoleTest, CommandsReachTheChosenDevices) {
    TestServer server(m_content, "", [&](ServerOptions& options) { options.mqtt = m_broker.Url(); });
    ConsoleClient console(server);
    const CommandListener commands(m_broker);
    for (const char* device : {kAnna, kBruno})
        m_broker.Publish(std::string("quenby/devices/") + device + "/state", State("idle"), false);
    DevicesWhen(console, [&](const nlohmann::json& d) { return Find(d, kAnna) && Find(d, kBruno); });

    const struct {
        std::string body;
        int status;
    } refused[] = {
        {R"({})", 400},
        {R"({"content":"1"})", 400},
        {R"({"content":99})", 404},
        {R"({"content":1,"devices":"all"})", 400},
        {R"({"content":1,"devices":["../x"]})", 400},
        {R"({"content":1,"devices":["a0a0a0a0"]})", 409},
        {R"([1])", 400},
    };
    for (const auto& c : refused) EXPECT_EQ(console.Change("group/start", c.body).status, c.status) << c.body;
    EXPECT_EQ(console.Change("group/pause", "{}").status, 409) << "no group yet";

    const std::int64_t before = WallMs();
    const HttpAnswer start = console.Change("group/start", nlohmann::json{{"content", 3}, {"devices", {kAnna}}}.dump());
    ASSERT_EQ(start.status, 200) << start.body;
    const nlohmann::json play = commands.Command(kAnna, 1);
    EXPECT_EQ(play["command"], "play");
    EXPECT_EQ(play["content"], 3);
    EXPECT_EQ(play["position_ms"], 0);
    EXPECT_GE(play["at"].get<std::int64_t>(), before + GroupConsole::kStartLeadMs);
    EXPECT_EQ(start.Json()["data"]["group"]["devices"], nlohmann::json::array({kAnna}));

    ASSERT_EQ(console.Change("group/pause", "{}").status, 200);
    const nlohmann::json pause = commands.Command(kAnna, 2);
    EXPECT_EQ(pause["command"], "pause");
    EXPECT_EQ(pause["position_ms"], 0) << "paused before its start: still at the beginning";

    ASSERT_EQ(console.Change("group/seek", R"({"position_ms":30000})").status, 200);
    const nlohmann::json seek = commands.Command(kAnna, 3);
    EXPECT_EQ(seek["command"], "seek");
    EXPECT_EQ(seek["position_ms"], 30000);
    EXPECT_EQ(seek["playing"], false) << "a paused group stays paused where it goes";
    EXPECT_EQ(console.Change("group/seek", R"({"position_ms":-5})").status, 400);

    ASSERT_EQ(console.Change("group/resume", "{}").status, 200);
    const nlohmann::json resume = commands.Command(kAnna, 4);
    EXPECT_EQ(resume["command"], "seek");
    EXPECT_EQ(resume["position_ms"], 30000);
    EXPECT_EQ(resume["playing"], true);

    ASSERT_EQ(console.Change("group/stop", "{}").status, 200);
    EXPECT_EQ(commands.Command(kAnna, 5)["command"], "stop");
    EXPECT_TRUE(console.Get("group").Json()["data"]["group"].is_null());
    EXPECT_EQ(commands.Count(kBruno), 0u) << "Bruno was not in the group";
}

}  // namespace

namespace {

TEST(BrokerAddress, ReadsTheSettingAndRefusesTheRest) {
    const struct {
        const char* url;
        const char* user;
        const char* host;
        int port;
    } taken[] = {
        {"mqtt://127.0.0.1", "", "127.0.0.1", 1883},
        {"mqtt://broker.lan:8883", "", "broker.lan", 8883},
        {"mqtt://quenby-server@broker.lan:1884", "quenby-server", "broker.lan", 1884},
        {"mqtt://[::1]:1883", "", "::1", 1883},
        {"mqtt://[::1]", "", "::1", 1883},
    };
    for (const auto& c : taken) {
        const BrokerAddress address = BrokerAddress::Parse(c.url);
        EXPECT_EQ(address.user, c.user) << c.url;
        EXPECT_EQ(address.host, c.host) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
    }
    for (const char* url :
         {"", "mqtts://broker", "mqtt://", "mqtt://broker:0", "mqtt://broker:65536", "mqtt://broker:x",
          "mqtt://user:secret@broker", "mqtt://@broker", "mqtt://broker/path", "http://broker:1883"})
        EXPECT_THROW(BrokerAddress::Parse(url), std::invalid_argument) << url;
}

}  // namespace
