#pragma once
// The exchanges with the content server, one per RemoteCallId: the method, the address and the
// request object exactly as the server reads them, and readers of the answer members the system
// uses. An issuer (an application controller, the details panel) builds a RemoteRequest in its
// CallRemoteMethod and starts it with StartRemoteCall(id, RemoteApi::Call(request, *this)).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/Enumerations.h"
#include "platform/core/Task.h"
#include "state/CatalogRecord.h"

namespace Quenby {

class BaseEntity;

struct RemoteRequest {
    RemoteCallId methodId = RemoteCallId::None;
    bool post = false;
    std::string url;
    std::string json;       // POST only: the request object's JSON text, sent as the form field "JSON"
    bool checkJson = true;  // whether ManageRemoteCallErrors reads the answer as JSON
};

class RemoteApi {
public:
    RemoteApi() = delete;

    static constexpr float kTimeout = 30;
    // Seconds a call waits for its answer: kTimeout, shortened only by test runs of the player
    // (its test-only option --test-call-timeout), so that a stalled server costs them little time.
    static float CallTimeout() { return s_callTimeout; }
    static void SetCallTimeout(float seconds) { s_callTimeout = seconds; }

    // Requests. Server addresses are `serverUrl` (no trailing "/") followed by a path; local
    // catalog files are read through their local file URL under `localDataPath`.
    static RemoteRequest CheckInternetConnection(const std::string& serverUrl);
    // "name": the URL-escaped device category, " di " and the model, each escaped on its own.
    static RemoteRequest RegisterDevice(const std::string& serverUrl, const std::string& uniqueId,
                                        const std::string& deviceCategory, const std::string& deviceModel);
    // This device's registration: its unique id (Utils::GetUniqueId), category and model from the
    // engine's device profile.
    static RemoteRequest RegisterThisDevice(const std::string& serverUrl);
    // `noCache`: the phone's form, with "no_cache": 1 after "request_type".
    static RemoteRequest GetAvailableContents(const std::string& serverUrl, std::int32_t ownerId, bool noCache);
    static RemoteRequest GetAvailableContentsOffline(const std::string& localDataPath);
    static RemoteRequest GetCatalog(const std::string& localDataPath);
    static RemoteRequest GetMyRatings(const std::string& serverUrl, std::int32_t deviceId);
    // `rating`: one of the five rating values, or -1 when no star is chosen.
    static RemoteRequest SendMyVote(const std::string& serverUrl, std::int32_t deviceId, std::int32_t contentId,
                                    float rating);

    // The routine of `request` with `entity`'s HttpCallback as receiver: a POST logs its JSON text
    // and posts it with Utils::HttpCall, a GET uses Utils::HttpCallGet; both with CallTimeout().
    static Platform::Task Call(const RemoteRequest& request, BaseEntity& entity);

    // Answers. Each throws std::runtime_error naming the missing or mistyped member.
    // "data" -> "device_id".
    static std::int32_t ReadDeviceId(const nlohmann::ordered_json& answer);
    // Adds "data"[i] "content_id" -> "rating" to `ratings`, keeping the first rating of an id;
    // an answer without a "data" array adds nothing.
    static void ReadMyRatings(const nlohmann::ordered_json& answer, std::map<std::int32_t, float>& ratings);
    // "data" -> "content_id", and "data" -> "ratings" into `ratings`.
    static std::int32_t ReadVote(const nlohmann::ordered_json& answer, nlohmann::ordered_json& ratings);
    // The "data" member, or null when there is none.
    static nlohmann::ordered_json ReadData(const nlohmann::ordered_json& answer);

    // Replaces the local catalog copy at `path` by `catalog`'s JSON text (UTF-8). The new text is
    // written next to the old copy and renamed over it, so a failed write keeps the old copy.
    static void WriteLocalCatalogCopy(const std::string& path, const nlohmann::ordered_json& catalog);
    // The JSON text of `catalog` with the records' own texts as its "contents" (the text
    // WriteLocalCatalogCopy writes of the whole catalog); a catalog that is not an object as it is.
    static std::string CatalogText(const nlohmann::ordered_json& catalog, const std::vector<CatalogRecord>& records);

private:
    static inline float s_callTimeout = kTimeout;
};

}  // namespace Quenby
