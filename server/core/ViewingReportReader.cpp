#include "core/ViewingReportReader.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ApiError.h"

namespace QuenbyServer {

namespace {

using Json = nlohmann::json;

constexpr int kBadRequest = 400;
constexpr std::size_t kSessionIdLength = 32;
constexpr std::int64_t kMaxTime = 1LL << 40;  // Unix seconds: far beyond any clock a player has
constexpr double kMaxSeconds = 24.0 * 3600;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw ApiError(kBadRequest, path + " " + why);
}

const Json& Member(const Json& object, const char* key, const std::string& path) {
    const auto found = object.find(key);
    if (found == object.end()) throw ApiError(kBadRequest, "the report lacks " + path + "." + key);
    return *found;
}

std::int64_t WholeNumber(const Json& object, const char* key, const std::string& path, std::int64_t lowest,
                         std::int64_t highest) {
    const Json& value = Member(object, key, path);
    const std::string name = path + "." + key;
    if (!value.is_number_integer()) Refuse(name, "must be a whole number");
    const bool beyond = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest);
    if (beyond || value.get<std::int64_t>() < lowest || value.get<std::int64_t>() > highest) {
        Refuse(name, "must be between " + std::to_string(lowest) + " and " + std::to_string(highest));
    }
    return value.get<std::int64_t>();
}

double Number(const Json& value, const std::string& name, double lowest, double highest) {
    if (!value.is_number()) Refuse(name, "must be a number");
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < lowest || number > highest) {
        Refuse(name, "must be between " + std::to_string(static_cast<int>(lowest)) + " and " +
                         std::to_string(static_cast<int>(highest)));
    }
    return number;
}

std::string SessionId(const Json& object, const std::string& path) {
    const Json& value = Member(object, "session_id", path);
    const bool hex = value.is_string() && value.get_ref<const std::string&>().size() == kSessionIdLength &&
                     value.get_ref<const std::string&>().find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!hex) Refuse(path + ".session_id", "must be 32 lowercase hexadecimal digits");
    return value.get<std::string>();
}

ViewingEnd End(const Json& object, const std::string& path) {
    const Json& value = Member(object, "state", path);
    if (value == "playing") return ViewingEnd::Playing;
    if (value == "ended") return ViewingEnd::Ended;
    if (value == "left") return ViewingEnd::Left;
    Refuse(path + ".state", "must be \"playing\", \"ended\" or \"left\"");
}

std::vector<ViewSample> Samples(const Json& object, const std::string& path) {
    const Json& list = Member(object, "samples", path);
    const std::string name = path + ".samples";
    if (!list.is_array()) Refuse(name, "must be an array");
    if (list.size() > ViewingReportReader::kMaxSamples) {
        Refuse(name, "holds more than " + std::to_string(ViewingReportReader::kMaxSamples) + " samples");
    }
    std::vector<ViewSample> samples;
    samples.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& sample = list[i];
        const std::string at = name + "[" + std::to_string(i) + "]";
        if (!sample.is_array() || sample.size() != 3) Refuse(at, "must be [seconds, yaw, pitch]");
        samples.push_back({Number(sample[0], at + "[0]", 0, kMaxSeconds), Number(sample[1], at + "[1]", -180, 180),
                           Number(sample[2], at + "[2]", -90, 90)});
    }
    return samples;
}

}  // namespace

std::vector<ViewingReport> ViewingReportReader::Read(const nlohmann::json& object) {
    const Json& list = Member(object, "sessions", "the request");
    if (!list.is_array() || list.empty()) Refuse("sessions", "must be an array of at least one batch");
    if (list.size() > kMaxBatches) Refuse("sessions", "holds more than " + std::to_string(kMaxBatches) + " batches");
    std::vector<ViewingReport> reports;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& batch = list[i];
        const std::string path = "sessions[" + std::to_string(i) + "]";
        if (!batch.is_object()) Refuse(path, "must be a JSON object");
        ViewingReport report;
        report.sessionId = SessionId(batch, path);
        report.contentId = static_cast<int>(WholeNumber(batch, "content_id", path, 1, 0x7fffffff));
        report.startedAt = WholeNumber(batch, "started_at", path, 0, kMaxTime);
        report.watchedMs = WholeNumber(batch, "watched_ms", path, 0, kMaxMs);
        report.durationMs = WholeNumber(batch, "duration_ms", path, 0, kMaxMs);
        report.end = End(batch, path);
        report.firstSample = WholeNumber(batch, "first_sample", path, 0, kMaxMs);
        report.samples = Samples(batch, path);
        reports.push_back(std::move(report));
    }
    return reports;
}

}  // namespace QuenbyServer
