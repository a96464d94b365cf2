/*
 * Each frame Update drains the group link's commands, starts a film still waiting, steers the
 * player and announces the device, all on one wall-clock reading. Take stores a command in
 * m_command, which the later steps read; StartContent hands the content to the catalog once the
 * media manager has stopped; Follow compares the player's position with the command's target and
 * holds, starts, seeks or changes speed. Commands go first, so that the same frame acts on them.
 */
#include "playback/GroupViewer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "catalog/CatalogManagerNoVR.h"
#include "catalog/ContentSelector.h"
#include "catalog/ContentSelectorNoVR.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/render/Camera.h"
#include "platform/video/VideoPlayer.h"
#include "playback/MediaManager.h"
#include "util/Utils.h"

namespace Quenby {

namespace {
// A film whose position differs from its target by less than this after a pause or seek is left
// where it is (about a frame).
constexpr std::int64_t kPlacedMs = 40;
// How long after a hold, start or seek the speed stays untouched, since a position read too early
// would feed a false offset into the pace.
constexpr std::int64_t kSettleMs = 600;

using Platform::VideoState;

// `grouped`: in a group now; `waiting`: for the group's start.
const char* StateName(VideoState state, bool grouped, bool waiting) {
    switch (state) {
        case VideoState::Playing:
            return "playing";
        case VideoState::Paused:
        case VideoState::Ready:
            return waiting ? "waiting" : "paused";
        case VideoState::NotReady:
            return grouped ? "loading" : "idle";
        default:
            return "idle";
    }
}
}  // namespace

std::int64_t GroupViewer::WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void GroupViewer::Update() {
    Platform::Guard([&] {
        Platform::GroupLink& link = GetEngine().GetGroupLink();
        if (!link.Available()) return;
        const std::int64_t now = WallMs();
        for (const std::string& payload : link.TakeCommands()) {
            std::string why;
            if (std::optional<GroupCommand> command = GroupCommand::Parse(payload, now, why))
                Take(*command);
            else
                Utils::DebugLog("GroupViewer: a group command was ignored: " + why);
        }
        // Tried every frame until the media manager is Stopped, and before Follow, which keeps off
        // the player while a start is pending.
        if (m_startPending) StartContent();
        Follow(now);
        Announce(now);
    });
}

void GroupViewer::Take(const GroupCommand& command) {
    // Refused before anything changes: the film now playing and the command in force both stay.
    if (command.kind == GroupCommand::Kind::Play && !FindContent(command.content)) {
        Utils::DebugLog("GroupViewer: content " + std::to_string(command.content) + " is not in this catalog");
        return;
    }
    static constexpr const char* kNames[] = {"play", "pause", "seek", "stop"};
    Utils::DebugLog(std::string("GroupViewer: group command ") + kNames[static_cast<int>(command.kind)] +
                    " at position " + std::to_string(command.positionMs) + " ms");
    if (command.kind == GroupCommand::Kind::Stop) {
        // Sent only while a command is in force, so a device outside a group keeps its own film.
        if (m_command) EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Stop);
        m_command.reset();
        m_startPending = false;
        if (auto* player = m_player.Get()) player->SetSpeed(1);
        return;
    }
    if (command.kind == GroupCommand::Kind::Play) {
        // A film of the group's or of the viewer's own playing now gives way first.
        if (EntityDB::GetState(EntityType::MediaManager, "", EntityState::_MEDIAMANAGER_State) !=
            EntityState::MEDIAMANAGER_Stopped)
            EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Stop);
        // StartContent relies on a pending start having a command: m_command is set below, a stop
        // clears both, and a pause or seek replaces the command without emptying it.
        m_startPending = true;
    } else if (!m_command) {
        return;  // a pause or seek for a group this device is not in
    } else {
        GroupCommand moved = command;
        // A pause or seek names no content, so that of the command in force is carried over. A
        // start still pending stays pending and takes the new position.
        moved.content = m_command->content;
        m_command = moved;
        m_placed = false;
        m_pace.Reset();
        return;
    }
    m_command = command;
    m_placed = false;
    m_pace.Reset();
}

void GroupViewer::StartContent() {
    // The media manager drops a play message in any state but Stopped, so sending it earlier would
    // lose the film.
    if (EntityDB::GetState(EntityType::MediaManager, "", EntityState::_MEDIAMANAGER_State) !=
        EntityState::MEDIAMANAGER_Stopped)
        return;
    m_startPending = false;
    if (ContentSelector* content = FindContent(m_command->content))
        EntityDB::SendMessage(MediaManager::CatalogType(), "", EntityMessage::GENERIC_Play, MessageData(*content));
}

ContentSelector* GroupViewer::FindContent(std::int32_t id) const {
    // The phone's list makes its items as their rows come near the screen: it makes the one asked for.
    if (auto* list = dynamic_cast<CatalogManagerNoVR*>(EntityDB::GetEntity("CatalogManagerNoVR", "")))
        return list->ItemOf(id);
    for (std::string_view type : {std::string_view("ContentSelectorNoVR"), EntityType::ContentSelector})
        if (auto entities = EntityDB::GetEntities(type))
            for (const auto& registered : *entities)
                if (auto* content = dynamic_cast<ContentSelector*>(registered.entity.Get());
                    content && content->m_id == id)
                    return content;
    return nullptr;
}

// True when the current content is the group's. A pending start counts as no, because the current
// content may then still be an earlier film, even one with the same id.
bool GroupViewer::ShowsContent() const {
    const ContentSelector* current = MediaManager::m_currentContent.Get();
    return m_command && !m_startPending && current && current->m_id == m_command->content;
}

void GroupViewer::Follow(std::int64_t now) {
    Platform::VideoPlayer* player = m_player.Get();
    if (!player || !ShowsContent()) return;
    const VideoState state = player->State();
    if (state != VideoState::Ready && state != VideoState::Playing && state != VideoState::Paused) return;
    const std::int64_t target = m_command->TargetMs(now);
    if (!m_command->PlaysAt(now)) {
        // Held: before the start, or paused by the group.
        if (state == VideoState::Playing) player->Pause();
        // Seeks at most once per command, as m_placed blocks more seeks while the position
        // settles. With a target of 60000 ms, a film at 60030 stays (30 is within kPlacedMs) and
        // one at 60100 is sought back.
        if (!m_placed && std::abs(player->Position() - target) > kPlacedMs) player->SeekTo(static_cast<int>(target));
        m_placed = true;
        player->SetSpeed(1);
        m_settleUntil = now + kSettleMs;
        return;
    }
    // The start moment has passed, or something else paused the film: it is set going again. Only
    // a gap above kJumpMs is sought; a film 400 ms behind just starts and is then sped up by the
    // pace.
    if (state != VideoState::Playing) {
        if (std::abs(player->Position() - target) > GroupPace::kJumpMs) player->SeekTo(static_cast<int>(target));
        player->Play();
        m_settleUntil = now + kSettleMs;
        m_pace.Reset();
        return;
    }
    if (now < m_settleUntil) return;
    const GroupPace::Advice advice = m_pace.Next(static_cast<double>(player->Position() - target));
    player->SetSpeed(advice.speed);
    if (advice.seek) {
        Utils::DebugLog("GroupViewer: " + std::to_string(player->Position() - target) +
                        " ms away from the group: seeking");
        player->SeekTo(static_cast<int>(target));
        m_settleUntil = now + kSettleMs;
    }
}

void GroupViewer::Announce(std::int64_t now) {
    Platform::VideoPlayer* player = m_player.Get();
    const bool playing = player && player->State() == VideoState::Playing;
    // Timed on the steady clock, so a correction of the wall clock neither delays nor bunches the
    // announcements.
    const auto clock = std::chrono::steady_clock::now();
    if (clock < m_nextAnnounce) return;
    m_nextAnnounce =
        clock + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<float>(playing ? m_playingAnnounceSeconds : m_idleAnnounceSeconds));
    const Platform::DeviceProfile& device = GetEngine().GetDevice();
    const ContentSelector* current = MediaManager::m_currentContent.Get();
    nlohmann::json state{{"device", device.uniqueId},
                         {"name", device.model},
                         {"state", StateName(player ? player->State() : VideoState::NotReady, m_command.has_value(),
                                             m_command && m_command->playing && !m_command->PlaysAt(now))},
                         {"content", current && player && player->State() != VideoState::NotReady ? current->m_id : 0},
                         {"position_ms", player ? player->Position() : 0},
                         {"offset_ms", std::round(m_pace.Offset() * 10) / 10},
                         {"speed", player ? player->Speed() : 1.0},
                         {"sampled_at", now}};
    if (const Platform::Camera* camera = Platform::Camera::Drawn()) {
        const Platform::Vec3 forward = camera->GetTransform().Forward();
        constexpr double kDegrees = 180 / 3.14159265358979323846;
        // Degrees to one decimal: forward (0, 0, 1) gives yaw 0 and (1, 0, 0) gives 90.
        state["yaw"] = std::round(std::atan2(forward.x, forward.z) * kDegrees * 10) / 10;
        // Rounding can push forward.y just past 1, where asin gives NaN, hence the clamp.
        state["pitch"] = std::round(std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kDegrees * 10) / 10;
    }
    // The replace handler swaps invalid UTF-8, say in a device name, for a replacement character;
    // the default handler would throw.
    GetEngine().GetGroupLink().PublishState(state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace Quenby
