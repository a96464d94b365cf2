// The server's API handlers on any form (registration, list, vote, ratings, viewing report): the
// first byte picks the handler, the second whether the body is a form; the rest is "name=value"
// fields separated by "&", already decoded as the HTTP front end hands them over. Every answer is
// a JSON object whose "status" is "OK" with 200 or "ERROR" with a 4xx status: input never makes the
// server itself fail (500).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/ApiHandlers.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/StoreFactory.h"

namespace {

using namespace QuenbyServer;

struct Server {
    std::filesystem::path dir;
    std::unique_ptr<Store> store;
    std::unique_ptr<MediaLibrary> media;
    std::unique_ptr<LiveCatalog> catalog;
    std::unique_ptr<ApiHandlers> api;

    Server() {
        // tmpfs when there is one: the store writes on every registration and vote.
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
        dir = base / ("quenby-fuzz-api-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "media" / "films");
        std::ofstream(dir / "media" / "films" / "a.mp4") << "film";
        std::ofstream(dir / "media" / "films" / "a.jpg") << "thumb";
        std::ofstream(dir / "catalog.json") << R"({"owner_id": 152, "contents": [
            {"id": 1, "name": "A", "view": "flat", "media": "films/a.mp4", "thumbnail": "films/a.jpg",
             "tags": ["#live"]},
            {"id": 2, "name": "B", "view": "mono360", "media": "films/a.mp4", "thumbnail": "films/a.jpg",
             "tags": ["#live", "#highlights"], "owner_id": 153}]})";
        store = StoreFactory::Open("sqlite:" + (dir / "store.db").string());
        media = std::make_unique<MediaLibrary>(dir / "media");
        catalog = std::make_unique<LiveCatalog>(dir / "catalog.json", *media);
        api = std::make_unique<ApiHandlers>(*store, *catalog, "https://127.0.0.1:8443");
        // A registered device, so that the device paths reach their form handling.
        ApiRequest registration{true,
                                {{"JSON", R"({"request_type":"device_registration","data":{"imei":"1","name":"n"}})"}}};
        api->RegisterDevice(registration);
    }
    ~Server() {
        api.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

ApiRequest Fields(bool isForm, std::string_view text) {
    ApiRequest request{isForm, {}};
    while (!text.empty()) {
        std::string_view field = text.substr(0, text.find('&'));
        text.remove_prefix(std::min(text.size(), field.size() + 1));
        const std::size_t equals = field.find('=');
        request.fields.emplace(std::string(field.substr(0, equals)), equals == std::string_view::npos
                                                                         ? std::string()
                                                                         : std::string(field.substr(equals + 1)));
    }
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server server;
    if (size < 2) return 0;
    const ApiRequest request = Fields(data[1] & 1, std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
    ApiReply reply;
    switch (data[0] % 5) {
        case 0:
            reply = server.api->RegisterDevice(request);
            break;
        case 1:
            reply = server.api->ListContents(request);
            break;
        case 2: {
            // Answered at once when refused, else on the store's writer once the vote is committed.
            std::promise<ApiReply> answered;
            server.api->Rate("1", request, [&answered](ApiReply answer) { answered.set_value(std::move(answer)); });
            reply = answered.get_future().get();
            break;
        }
        case 3:
            reply = server.api->DeviceRatings(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
            break;
        default:
            reply = server.api->RecordViewing("1", request);
    }
    const auto body = nlohmann::json::parse(*reply.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("status")) std::abort();
    const bool ok = body["status"] == "OK";
    if (ok ? reply.status != 200 : (reply.status < 400 || reply.status > 499)) std::abort();
    return 0;
}
