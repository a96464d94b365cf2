#include "playback/GroupCommand.h"

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"

namespace Quenby {

namespace {

struct Refused {
    std::string why;
};

std::int64_t Whole(const nlohmann::json& object, const char* key, std::int64_t low, std::int64_t high) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) throw Refused{std::string("no whole number \"") + key + "\""};
    const auto value = it->get<std::int64_t>();
    if (value < low || value > high)
        throw Refused{std::string("\"") + key + "\" " + std::to_string(value) + " is outside " + std::to_string(low) +
                      ".." + std::to_string(high)};
    return value;
}

}  // namespace

std::optional<GroupCommand> GroupCommand::Parse(const std::string& payload, std::int64_t nowMs, std::string& why) {
    try {
        nlohmann::json json;
        try {
            json = Platform::JsonText::Parse(payload, "the group command");
        } catch (const std::exception& failure) {
            throw Refused{std::string("not JSON: ") + failure.what()};
        }
        if (!json.is_object()) throw Refused{"not a JSON object"};
        auto name = json.find("command");
        if (name == json.end() || !name->is_string()) throw Refused{"no text \"command\""};
        const std::string command = name->get<std::string>();
        GroupCommand parsed;
        auto start = [&] { return Whole(json, "at", nowMs - kMaxClockGapMs, nowMs + kMaxClockGapMs); };
        auto position = [&] { return Whole(json, "position_ms", 0, kMaxPositionMs); };
        if (command == "play") {
            parsed.kind = Kind::Play;
            parsed.content = static_cast<std::int32_t>(Whole(json, "content", 0, INT32_MAX));
            parsed.positionMs = position();
            parsed.atMs = start();
            parsed.playing = true;
        } else if (command == "pause") {
            parsed.kind = Kind::Pause;
            parsed.positionMs = position();
        } else if (command == "seek") {
            parsed.kind = Kind::Seek;
            parsed.positionMs = position();
            parsed.atMs = start();
            auto playing = json.find("playing");
            if (playing == json.end() || !playing->is_boolean()) throw Refused{"no true or false \"playing\""};
            parsed.playing = playing->get<bool>();
        } else if (command == "stop") {
            parsed.kind = Kind::Stop;
        } else {
            throw Refused{"unknown command \"" + command.substr(0, 32) + "\""};
        }
        return parsed;
    } catch (const Refused& refused) {
        why = refused.why;
        return std::nullopt;
    }
}

std::int64_t GroupCommand::TargetMs(std::int64_t nowMs) const {
    return PlaysAt(nowMs) ? positionMs + (nowMs - atMs) : positionMs;
}

}  // namespace Quenby
