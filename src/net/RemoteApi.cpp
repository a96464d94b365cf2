#include "net/RemoteApi.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <stdexcept>

#include "framework/BaseEntity.h"
#include "net/LocalCache.h"
#include "platform/core/Engine.h"
#include "platform/services/AtomicFile.h"
#include "platform/web/WebForm.h"
#include "util/Utils.h"

namespace Quenby {

namespace {

using Json = nlohmann::ordered_json;

std::string Text(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

RemoteRequest Post(RemoteCallId id, std::string url, const Json& object) {
    return {id, true, std::move(url), Text(object), true};
}

RemoteRequest Get(RemoteCallId id, std::string url, bool checkJson) {
    return {id, false, std::move(url), "", checkJson};
}

// A float as the shortest decimal that reads back as it (0.2f is sent as 0.2), kept a JSON
// floating-point number (-1 is sent as -1.0).
Json FloatingPoint(float value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return Json(std::stod(std::string(text, end)));
}

const Json& Member(const Json& object, const char* name, const char* within) {
    if (!object.is_object() || !object.contains(name))
        throw std::runtime_error(std::string("the answer has no \"") + name + "\" in " + within);
    return object[name];
}

// A member read as a number of the C++ type: a JSON number within the type's range (a fraction is
// cut off for a whole number), else a failure naming the member and its value.
template <typename Number>
Number NumberMember(const Json& object, const char* name, const char* within) {
    const Json& value = Member(object, name, within);
    const bool fits = value.is_number() &&
                      value.get<double>() >= static_cast<double>(std::numeric_limits<Number>::lowest()) &&
                      value.get<double>() <= static_cast<double>(std::numeric_limits<Number>::max());
    if (!fits)
        throw std::runtime_error(
            std::string("the answer's \"") + name + "\" in " + within +
            " is not a number that fits: " + value.dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 64));
    return value.get<Number>();
}

}  // namespace

RemoteRequest RemoteApi::CheckInternetConnection(const std::string& serverUrl) {
    return Get(RemoteCallId::CheckInternetConnection, serverUrl, false);
}

RemoteRequest RemoteApi::RegisterDevice(const std::string& serverUrl, const std::string& uniqueId,
                                        const std::string& deviceCategory, const std::string& deviceModel) {
    Json data;
    data["imei"] = uniqueId;
    data["name"] = Platform::WebForm::Escape(deviceCategory) + Platform::WebForm::Escape(" di ") +
                   Platform::WebForm::Escape(deviceModel);
    Json object;
    object["request_type"] = "device_registration";
    object["data"] = std::move(data);
    return Post(RemoteCallId::RegisterDevice, serverUrl + "/api", object);
}

RemoteRequest RemoteApi::RegisterThisDevice(const std::string& serverUrl) {
    const Platform::DeviceProfile& device = Platform::Engine::Instance().GetDevice();
    return RegisterDevice(serverUrl, Utils::GetUniqueId(), device.category, device.model);
}

RemoteRequest RemoteApi::GetAvailableContents(const std::string& serverUrl, std::int32_t ownerId, bool noCache) {
    Json data;
    data["owner_id"] = ownerId;
    data["tags"] = "";
    data["no_pagination"] = "";
    Json object;
    object["request_type"] = "list";
    if (noCache) object["no_cache"] = 1;
    object["data"] = std::move(data);
    return Post(RemoteCallId::GetAvailableContents, serverUrl + "/contents/api", object);
}

RemoteRequest RemoteApi::GetAvailableContentsOffline(const std::string& localDataPath) {
    return Get(RemoteCallId::GetAvailableContents, LocalCache::LocalFileUrl(localDataPath + LocalCache::kContentsCopy),
               true);
}

RemoteRequest RemoteApi::GetCatalog(const std::string& localDataPath) {
    return Get(RemoteCallId::GetCatalog, LocalCache::LocalFileUrl(localDataPath + LocalCache::kOlderCatalog), true);
}

RemoteRequest RemoteApi::GetMyRatings(const std::string& serverUrl, std::int32_t deviceId) {
    return Get(RemoteCallId::GetMyRatings, serverUrl + "/ws/device/" + std::to_string(deviceId) + "/ratings", true);
}

RemoteRequest RemoteApi::SendMyVote(const std::string& serverUrl, std::int32_t deviceId, std::int32_t contentId,
                                    float rating) {
    Json object;
    object["content_id"] = contentId;
    object["rating"] = FloatingPoint(rating);
    return Post(RemoteCallId::SendMyVote, serverUrl + "/ws/device/" + std::to_string(deviceId) + "/rate", object);
}

Platform::Task RemoteApi::Call(const RemoteRequest& request, BaseEntity& entity) {
    Utils::HttpResultReceiver receiver = [&entity](RemoteCallId id, const std::string& result,
                                                   const std::string& error) {
        entity.HttpCallback(id, result, error);
    };
    if (!request.post) return Utils::HttpCallGet(request.url, request.methodId, std::move(receiver), {}, CallTimeout());
    Utils::DebugLog(request.json);
    Platform::WebForm form;
    form.AddField("JSON", request.json);
    return Utils::HttpCall(request.url, request.methodId, std::move(receiver), std::move(form), {}, CallTimeout());
}

std::int32_t RemoteApi::ReadDeviceId(const Json& answer) {
    return NumberMember<std::int32_t>(Member(answer, "data", "the registration answer"), "device_id", "its \"data\"");
}

void RemoteApi::ReadMyRatings(const Json& answer, std::map<std::int32_t, float>& ratings) {
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_array()) return;
    for (const Json& vote : answer["data"])
        ratings.emplace(NumberMember<std::int32_t>(vote, "content_id", "a rating"),
                        NumberMember<float>(vote, "rating", "a rating"));
}

std::int32_t RemoteApi::ReadVote(const Json& answer, Json& ratings) {
    const Json& data = Member(answer, "data", "the vote answer");
    ratings = Member(data, "ratings", "its \"data\"");
    return NumberMember<std::int32_t>(data, "content_id", "its \"data\"");
}

Json RemoteApi::ReadData(const Json& answer) {
    return answer.is_object() && answer.contains("data") ? answer["data"] : Json();
}

void RemoteApi::WriteLocalCatalogCopy(const std::string& path, const Json& catalog) {
    Platform::AtomicFile::Write(path, Text(catalog));
}

std::string RemoteApi::CatalogText(const Json& catalog, const std::vector<CatalogRecord>& records) {
    if (!catalog.is_object()) return Text(catalog);
    std::size_t size = 2;
    for (const CatalogRecord& record : records) size += record.text.size() + 1;
    std::string text;
    text.reserve(size + 256);
    text += '{';
    bool first = true;
    for (const auto& [key, value] : catalog.items()) {
        if (!first) text += ',';
        first = false;
        text += Text(Json(key));
        text += ':';
        if (key != "contents") {
            text += Text(value);
            continue;
        }
        text += '[';
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i) text += ',';
            text += records[i].text;
        }
        text += ']';
    }
    text += '}';
    return text;
}

}  // namespace Quenby
