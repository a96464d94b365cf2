#pragma once
// A player's link to group viewing: the server's commands to this device come in, and the
// player's own state goes out. Our backend is MQTT (platform/mqtt); without one, NoGroupLink
// takes nothing and sends nothing.
//
// Threads: every member is main-thread only. A backend collects commands on its own thread and
// hands them over in TakeCommands, in the order they came.

#include <string>
#include <vector>

namespace Quenby::Platform {

class GroupLink {
public:
    virtual ~GroupLink() = default;
    // Whether the link can reach the group's server at all (false: this player is out of reach).
    virtual bool Available() const = 0;
    // The payloads received on this device's command topic since the last call (nothing from any
    // other topic; each at most the backend's bound in size).
    virtual std::vector<std::string> TakeCommands() = 0;
    // Sends the player's state (a JSON object) on this device's state topic.
    virtual void PublishState(const std::string& payload) = 0;
};

class NoGroupLink : public GroupLink {
public:
    bool Available() const override { return false; }
    std::vector<std::string> TakeCommands() override { return {}; }
    void PublishState(const std::string&) override {}
};

}  // namespace Quenby::Platform
