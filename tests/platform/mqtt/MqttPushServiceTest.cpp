// The MQTT push service's readers: broker addresses, the device's topic and push messages as they
// arrive.

#include <gmock/gmock.h>

#include "platform/core/Engine.h"
#include "platform/mqtt/MqttPushService.h"
#include "platform/services/DeviceProfile.h"

namespace Quenby::Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

struct Address {
    const char* url;
    bool valid;
    const char* host;
    int port;
};

TEST(MqttAddressTest, ReadsHostAndPort) {
    const Address cases[] = {
        {"mqtt://127.0.0.1:1884", true, "127.0.0.1", 1884},
        {"mqtt://localhost", true, "localhost", 1883},
        {"mqtt://[::1]:1883", true, "::1", 1883},
        {"mqtt://127.0.0.1:", false, "", 0},
        {"mqtt://127.0.0.1:70000", false, "", 0},
        {"mqtt://127.0.0.1:12x", false, "", 0},
        {"mqtt://:1883", false, "", 0},
        {"mqtt://user@host:1883", false, "", 0},
        {"http://127.0.0.1:1883", false, "", 0},
    };
    for (const Address& c : cases) {
        auto address = MqttAddress::Parse(c.url);
        ASSERT_EQ(address.has_value(), c.valid) << c.url;
        if (!address) continue;
        EXPECT_EQ(address->host, c.host) << c.url;
        EXPECT_EQ(address->port, c.port) << c.url;
    }
}

// The device id becomes one level of the topic: a wildcard or a level separator in it would
// subscribe to other devices' topics.
TEST(MqttPushServiceTest, TheDeviceIdMustNameExactlyOneTopicLevel) {
    struct Case {
        const char* id;
        bool accepted;
    };
    const Case cases[] = {
        {"0123456789abcdef0123456789abcdef", true}, {"+", false}, {"#", false}, {"a/b", false}, {"", false},
    };
    for (const Case& c : cases) {
        Engine engine;
        DeviceProfile device;
        device.uniqueId = c.id;
        engine.SetDevice(device);
        if (c.accepted) {
            MqttPushService service(engine, {"127.0.0.1", 1883}, false);
            EXPECT_EQ(service.Topic(), std::string("quenby/devices/") + c.id);
        } else {
            EXPECT_THROW(MqttPushService(engine, {"127.0.0.1", 1883}, false), std::runtime_error) << c.id;
        }
    }
}

TEST(MqttPushMessageTest, AJsonObjectGivesSenderLinkAndDataInOrder) {
    const std::string payload = R"({"from":"newsroom","link":"quenby://content?id=3","data":{"z":"1","a":2}})";
    PushMessage m = MqttPushService::ReadMessage("quenby/devices/x", payload);
    EXPECT_EQ(m.from, "newsroom");
    EXPECT_EQ(m.rawData, payload);
    EXPECT_EQ(m.link, "quenby://content?id=3");
    EXPECT_THAT(m.data, ElementsAre(Pair("z", "1"), Pair("a", "2")));
}

TEST(MqttPushMessageTest, AnyOtherPayloadIsRawDataFromTheTopic) {
    const std::string deep = R"({"from":"x","data":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    for (const std::string& payload :
         {std::string("plain words"), std::string("[1,2]"), std::string("{\"from\":"), std::string(), deep}) {
        PushMessage m = MqttPushService::ReadMessage("quenby/devices/x", payload);
        EXPECT_EQ(m.from, "quenby/devices/x") << payload.substr(0, 40);
        EXPECT_EQ(m.rawData, payload);
        EXPECT_EQ(m.link, "");
        EXPECT_THAT(m.data, IsEmpty());
    }
}

}  // namespace
}  // namespace Quenby::Platform
