#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/ApiReply.h"
#include "core/ApiRequest.h"
#include "core/ContentsCache.h"

namespace QuenbyServer {

class LiveCatalog;
class Store;

// The content-server API, independent of the HTTP library. Every POST carries a URL-encoded form
// whose one field "JSON" holds the request object. Answers are {"status": "OK", "data": …} with
// 200, or {"status": "ERROR", "message": …} with a 4xx status for a request the server refuses
// (the store is then left as it was), 503 when the store has no room left on its disk (nothing
// was recorded; the same request may succeed later) and 500 when the server itself failed. Safe to call from
// many threads at once.
class ApiHandlers {
public:
    // `publicUrl` is the base of media addresses in catalog records, without a trailing "/".
    ApiHandlers(Store& store, const LiveCatalog& catalog, std::string publicUrl);

    // POST /api, request_type "device_registration": data {"imei", "name"} → data {"device_id"}.
    ApiReply RegisterDevice(const ApiRequest& request) const;
    // Told of every registration (the device's own id, its name); set before serving.
    std::function<void(const std::string& deviceId, const std::string& name)> onRegistered;

    // POST /contents/api, request_type "list": data {"owner_id", "tags"} → data {"contents": records}.
    // "tags" holds tags separated by commas or spaces; when not empty, only contents carrying all
    // of them are listed. "no_pagination" and "no_cache" are accepted and change nothing: the list
    // is never split into pages and always live (the text is built again once a vote is stored or
    // the catalog changed).
    ApiReply ListContents(const ApiRequest& request) const;

    // GET /ws/device/{id}/ratings → data [{"content_id", "rating"}, …] in content order.
    ApiReply DeviceRatings(std::string_view deviceId) const;

    // POST /ws/device/{id}/rate, {"content_id", "rating"} → data {"content_id", "ratings": summary}.
    // A rating of -1 withdraws the device's vote. `answer` gets the reply: at once for a request
    // refused, else on the store's writing thread once the vote is committed. It must not throw.
    void Rate(std::string_view deviceId, const ApiRequest& request, const std::function<void(ApiReply)>& answer) const;

    static ApiReply Error(int status, const std::string& message);

private:
    template <class Work>
    ApiReply Guarded(const char* operation, Work&& work) const;
    template <class Work>
    ApiReply Answer(const char* operation, Work&& work) const;

    int RegisteredDevice(std::string_view deviceId) const;

    Store& m_store;
    const LiveCatalog& m_catalog;
    std::string m_publicUrl;
    mutable ContentsCache m_contents;
};

}  // namespace QuenbyServer
