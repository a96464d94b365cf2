#include "core/ApiHandlers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/ApiError.h"
#include "core/Catalog.h"
#include "core/LiveCatalog.h"
#include "core/ServerLog.h"
#include "core/Store.h"
#include "core/StoreFull.h"
#include "core/ViewingReportReader.h"
#include "http/Utf8.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::json;
using Reply = nlohmann::ordered_json;

constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
constexpr int kUnsupportedMediaType = 415;
constexpr int kServiceUnavailable = 503;

Json RequestObject(const ApiRequest& request) {
    if (!request.isForm) {
        throw ApiError(kUnsupportedMediaType,
                       "the body must be a URL-encoded form (application/x-www-form-urlencoded) with the field JSON");
    }
    const auto [first, last] = request.fields.equal_range("JSON");
    if (first == last) {
        throw ApiError(kBadRequest, "the form has no field JSON");
    }
    if (std::next(first) != last) {
        throw ApiError(kBadRequest, "the form has the field JSON more than once");
    }
    Json object = Json::parse(first->second, nullptr, false);
    if (object.is_discarded()) {
        throw ApiError(kBadRequest, "the field JSON does not hold valid JSON");
    }
    if (!object.is_object()) {
        throw ApiError(kBadRequest, "the field JSON must hold a JSON object");
    }
    return object;
}

const Json& Member(const Json& object, const char* key, const char* path) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw ApiError(kBadRequest, std::string("the request lacks ") + path);
    }
    return *found;
}

const Json& ObjectMember(const Json& object, const char* key, const char* path) {
    const Json& value = Member(object, key, path);
    if (!value.is_object()) {
        throw ApiError(kBadRequest, std::string(path) + " must be a JSON object");
    }
    return value;
}

int IntegerMember(const Json& object, const char* key, const char* path) {
    const Json& value = Member(object, key, path);
    bool fits = false;
    if (value.is_number_unsigned()) {
        fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    }
    if (!fits) {
        throw ApiError(kBadRequest, std::string(path) + " must be a 32-bit whole number");
    }
    return value.get<int>();
}

std::string TextMember(const Json& object, const char* key, const char* path) {
    const Json& value = Member(object, key, path);
    if (!value.is_string()) {
        throw ApiError(kBadRequest, std::string(path) + " must be a text");
    }
    return value.get<std::string>();
}

void RequireRequestType(const Json& object, const std::string& expected, const char* address) {
    const std::string type = TextMember(object, "request_type", "request_type");
    if (type != expected) {
        throw ApiError(kBadRequest,
                       "unknown request_type \"" + type + "\" for " + address + " (expected \"" + expected + "\")");
    }
}

// The number a device's address names, or none when it is not a whole number.
std::optional<int> DeviceNumber(std::string_view deviceId) {
    int id = 0;
    const auto [end, error] = std::from_chars(deviceId.data(), deviceId.data() + deviceId.size(), id);
    if (error != std::errc() || end != deviceId.data() + deviceId.size()) {
        return std::nullopt;
    }
    return id;
}

ApiError UnknownDevice(std::string_view deviceId) {
    return ApiError(kNotFound, "device " + std::string(deviceId) + " is not registered (register it with POST /api)");
}

std::vector<std::string> SplitTags(const std::string& text) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(", ", start), text.size());
        if (end > start) {
            tags.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return tags;
}

// Texts from a request or the store need not be valid UTF-8: a bad byte is answered as U+FFFD
// rather than failing the answer.
std::string Text(const Reply& reply) { return reply.dump(-1, ' ', false, Reply::error_handler_t::replace); }

std::string OkText(Reply data) { return Text(Reply{{"status", "OK"}, {"data", std::move(data)}}); }

// {"status": "OK", "data": {"content_id", "ratings"}} written straight out: one answer for every
// vote, so it is not built as a JSON tree first.
std::string VoteAnswerText(int contentId, const RatingSummary& summary) {
    std::string text = R"({"status":"OK","data":{"content_id":)";
    text += std::to_string(contentId);
    text += R"(,"ratings":)";
    summary.AppendJson(text);
    text += "}}";
    return text;
}

// The cache key of a contents filter: the catalog's generation, the owner and the tags, sorted and without repeats (every
// tag must match, so their order does not matter).
std::string FilterKey(std::uint64_t catalogGeneration, int ownerId, std::vector<std::string> tags) {
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    std::string key = std::to_string(catalogGeneration) + ":" + std::to_string(ownerId);
    for (const std::string& tag : tags) {
        key += ',' + tag;
    }
    return key;
}

}  // namespace

ApiHandlers::ApiHandlers(Store& store, const LiveCatalog& catalog, std::string publicUrl)
    : m_store(store), m_catalog(catalog), m_publicUrl(std::move(publicUrl)) {}

ApiReply ApiHandlers::Error(int status, const std::string& message) {
    return {status, std::make_shared<const std::string>(Text(Reply{{"status", "ERROR"}, {"message", message}}))};
}

template <class Work>
ApiReply ApiHandlers::Guarded(const char* operation, Work&& work) const {
    try {
        return work();
    } catch (const ApiError& refused) {
        return Error(refused.Status(), refused.what());
    } catch (const StoreFull& full) {
        ServerLog::Write(std::string(operation) + " refused, no room: " + full.what());
        return Error(kServiceUnavailable, std::string(operation) +
                                              " refused: the server's store is full, nothing was recorded; try "
                                              "again later");
    } catch (const std::exception& failure) {
        ServerLog::Write(std::string(operation) + " failed: " + failure.what());
        return Error(500, std::string(operation) + " failed on the server; its log tells why");
    }
}

template <class Work>
ApiReply ApiHandlers::Answer(const char* operation, Work&& work) const {
    return Guarded(operation, [&] { return ApiReply{200, std::make_shared<const std::string>(OkText(work()))}; });
}

int ApiHandlers::RegisteredDevice(std::string_view deviceId) const {
    const std::optional<int> id = DeviceNumber(deviceId);
    if (!id || !m_store.HasDevice(*id)) {
        throw UnknownDevice(deviceId);
    }
    return *id;
}

ApiReply ApiHandlers::RegisterDevice(const ApiRequest& request) const {
    return Answer("device registration", [&] {
        const Json object = RequestObject(request);
        RequireRequestType(object, "device_registration", "/api");
        const Json& data = ObjectMember(object, "data", "data");
        const std::string imei = TextMember(data, "imei", "data.imei");
        if (imei.empty()) {
            throw ApiError(kBadRequest, "data.imei must not be empty");
        }
        const std::string name = TextMember(data, "name", "data.name");
        const int id = m_store.RegisterDevice(imei, name);
        if (onRegistered) {
            onRegistered(imei, name);
        }
        return Reply{{"device_id", id}};
    });
}

ApiReply ApiHandlers::ListContents(const ApiRequest& request) const {
    return Guarded("contents list", [&] {
        const Json object = RequestObject(request);
        RequireRequestType(object, "list", "/contents/api");
        const Json& data = ObjectMember(object, "data", "data");
        const int ownerId = IntegerMember(data, "owner_id", "data.owner_id");
        const std::vector<std::string> tags =
            SplitTags(data.contains("tags") ? TextMember(data, "tags", "data.tags") : std::string());
        const std::uint64_t version = m_store.RatingsVersion();
        const LiveCatalog::Snapshot catalog = m_catalog.Current();
        return ApiReply{200, m_contents.Get(FilterKey(catalog.generation, ownerId, tags), version, [&] {
                            return OkText(Reply{{"contents", catalog.catalog->Records(ownerId, tags, m_publicUrl,
                                                                                      m_store.Summaries())}});
                        })};
    });
}

ApiReply ApiHandlers::DeviceRatings(std::string_view deviceId) const {
    return Answer("ratings of a device", [&] {
        Reply ratings = Reply::array();
        for (const StoredVote& vote : m_store.DeviceVotes(RegisteredDevice(deviceId))) {
            ratings.push_back({{"content_id", vote.contentId}, {"rating", RatingSummary::RatingOfStars(vote.stars)}});
        }
        return ratings;
    });
}

void ApiHandlers::Rate(std::string_view deviceId, const ApiRequest& request,
                       const std::function<void(ApiReply)>& answer) const {
    // Empty (no body) once the vote is on its way: the answer then comes after the commit. The
    // store looks the device up as it writes the vote, so nothing here waits for it.
    const ApiReply refusal = Guarded("vote", [&] {
        const std::optional<int> device = DeviceNumber(deviceId);
        if (!device) {
            throw UnknownDevice(deviceId);
        }
        const Json object = RequestObject(request);
        const int contentId = IntegerMember(object, "content_id", "content_id");
        const Json& rating = Member(object, "rating", "rating");
        const std::optional<int> stars =
            rating.is_number() ? RatingSummary::StarsOfRating(rating.get<double>()) : std::nullopt;
        if (!stars) {
            throw ApiError(kBadRequest,
                           "rating must be one of 0.2, 0.4, 0.6, 0.8, 1 (one to five stars) or -1 "
                           "(withdraw the vote), not " +
                               Utf8::Truncated(rating.dump(-1, ' ', false, Json::error_handler_t::replace), 64));
        }
        if (!m_catalog.Current().catalog->HasContent(contentId)) {
            throw ApiError(kNotFound, "content " + std::to_string(contentId) + " is not in the catalog");
        }
        m_store.CastVoteThen(*device, contentId, *stars,
                             [this, deviceId = std::string(deviceId), contentId, answer](const VoteOutcome& outcome) {
                                 answer(Guarded("vote", [&] {
                                     if (outcome.unknownDevice) {
                                         throw UnknownDevice(deviceId);
                                     }
                                     return ApiReply{200, std::make_shared<const std::string>(
                                                              VoteAnswerText(contentId, outcome.SummaryOrThrow()))};
                                 }));
                             });
        return ApiReply{};
    });
    if (refusal.body) {
        answer(refusal);
    }
}

ApiReply ApiHandlers::RecordViewing(std::string_view deviceId, const ApiRequest& request) const {
    return Answer("viewing report", [&] {
        const int device = RegisteredDevice(deviceId);
        const std::vector<ViewingReport> reports = ViewingReportReader::Read(RequestObject(request));
        const LiveCatalog::Snapshot catalog = m_catalog.Current();
        for (const ViewingReport& report : reports) {
            if (!catalog.catalog->HasContent(report.contentId)) {
                throw ApiError(kNotFound, "content " + std::to_string(report.contentId) + " is not in the catalog");
            }
        }
        m_store.RecordViewing(device, reports);
        return Reply{{"sessions", reports.size()}};
    });
}

}  // namespace QuenbyServer
