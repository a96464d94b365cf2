#pragma once
// Group viewing on this device: takes the server's commands from the engine's group link (start a
// content at a wall-clock moment, pause, seek, stop), plays the content through the catalog as a
// tap would (the media manager takes the local copy when offline), holds it until the start, and
// keeps the film within a frame of the group by small speed changes (GroupPace), seeking only past
// a large gap. It announces the device on the link: every few seconds, and a few times a second
// (with the head's direction) while a film plays.
//
// A command that does not parse, or names a content this catalog lacks, is logged and ignored.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "playback/GroupCommand.h"
#include "playback/GroupPace.h"

namespace Quenby::Platform {
class VideoPlayer;
}

namespace Quenby {

class ContentSelector;

class GroupViewer : public Platform::Component {
public:
    // Scene settings.
    Platform::Handle<Platform::VideoPlayer> m_player;
    float m_idleAnnounceSeconds = 5;
    float m_playingAnnounceSeconds = 0.25f;

    // The group's command in force; none before the first or after a stop.
    const std::optional<GroupCommand>& Command() const { return m_command; }
    const GroupPace& Pace() const { return m_pace; }

    // Wall-clock milliseconds since 1970.
    static std::int64_t WallMs();

protected:
    void Update() override;

private:
    void Take(const GroupCommand& command);
    void StartContent();
    void Follow(std::int64_t now);
    void Announce(std::int64_t now);
    ContentSelector* FindContent(std::int32_t id) const;
    bool ShowsContent() const;

    std::optional<GroupCommand> m_command;
    GroupPace m_pace;
    // The content of a play command waits for the media manager to be free.
    bool m_startPending = false;
    // A pause or seek moves the film once; this command's move is done.
    bool m_placed = false;
    // After a seek the reported position settles before the pace looks at it again.
    std::int64_t m_settleUntil = 0;
    std::chrono::steady_clock::time_point m_nextAnnounce{};
};

}  // namespace Quenby
