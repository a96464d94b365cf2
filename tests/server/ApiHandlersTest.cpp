// The API handlers called directly, without the HTTP front end: answers to texts that are not
// valid UTF-8 stay valid JSON.

#include <gtest/gtest.h>

#include <future>

#include <nlohmann/json.hpp>

#include "core/ApiHandlers.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/StoreFactory.h"
#include "support/server/TempFolder.h"
#include "support/server/TestContent.h"

using namespace QuenbyServer;

namespace {

class ApiHandlersTest : public testing::Test {
protected:
    TestContent m_content;
    TempFolder m_folder;
    MediaLibrary m_media{m_content.Dir() / "media"};
    LiveCatalog m_catalog{m_content.Dir() / "catalog.json", m_media};
    std::unique_ptr<Store> m_store = StoreFactory::Open("sqlite:" + (m_folder.Path() / "store.db").string());
    ApiHandlers m_api{*m_store, m_catalog, "https://127.0.0.1:8443"};

    // The reply to a vote, once it has come.
    ApiReply Rated(std::string_view deviceId, const ApiRequest& request) const {
        std::promise<ApiReply> reply;
        m_api.Rate(deviceId, request, [&reply](ApiReply answer) { reply.set_value(std::move(answer)); });
        return reply.get_future().get();
    }
};

TEST_F(ApiHandlersTest, TextsThatAreNotUtf8AreAnsweredAsValidJson) {
    const std::string bad =
        "\x8a\x8a"
        "1";
    const ApiReply replies[] = {
        m_api.DeviceRatings(bad),
        Rated(bad, ApiRequest{true, {{"JSON", R"({"content_id":1,"rating":0.8})"}}}),
        m_api.RegisterDevice(ApiRequest{true, {{"JSON", "{\"request_type\":\"\x8a\"}"}}}),
        m_api.RegisterDevice(ApiRequest{
            true,
            {{"JSON", "{\"request_type\":\"device_registration\",\"data\":{\"imei\":\"\xff\",\"name\":\"\xfe\"}}"}}}),
    };
    for (const ApiReply& reply : replies) {
        const auto body = nlohmann::json::parse(*reply.body, nullptr, false);
        ASSERT_FALSE(body.is_discarded()) << *reply.body;
        EXPECT_TRUE(body.contains("status")) << *reply.body;
        EXPECT_NE(reply.status, 500) << *reply.body;
    }
}

}  // namespace
