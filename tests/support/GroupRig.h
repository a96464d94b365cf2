#pragma once
// A group of headless players for group viewing: a mosquitto broker, build/quenby-server on a copy
// of the demo content (hard links) with the operator password "secret" and --mqtt, headless phone
// players with given device ids (on MQTT, or not), and the console signed in. What the tests and
// the benchmark of group viewing share. Every wait is for a condition, bounded by a limit.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/BackgroundProcess.h"
#include "support/ConsoleSession.h"
#include "support/ContentServerProcess.h"
#include "support/MosquittoBroker.h"

namespace Quenby::Testing {

class GroupRig {
public:
    using Json = nlohmann::json;
    using Devices = std::vector<Json>;  // the group's entries of the console's device list, in id order

    // In `dir` (a fresh folder of the caller's). `films`: more films added to the catalog
    // (`--add-film`) before the server starts.
    GroupRig(const std::filesystem::path& dir, std::vector<std::string> ids, const std::vector<std::string>& offline,
             const std::vector<std::filesystem::path>& films = {});
    ~GroupRig();

    const MosquittoBroker& Broker() const { return m_broker; }
    ConsoleSession& Console() { return *m_console; }
    BackgroundProcess& Player(std::size_t index) { return *m_players[index]; }
    const std::vector<std::string>& Ids() const { return m_ids; }

    // Waits until every player shows its catalog and the console lists the group's players as
    // reachable; false after `limit`.
    bool WaitUntilReady(std::chrono::seconds limit = std::chrono::seconds(90));
    // The console's whole device list now.
    Json Listing();
    // The group's entries once `done` holds for them (none after `limit`).
    std::optional<Devices> WaitFor(const std::function<bool(const Devices&)>& done,
                                   std::chrono::seconds limit = std::chrono::seconds(90));

    static bool All(const Devices& group, const std::string& state);
    // Largest minus smallest of a number member over the group.
    static double Spread(const Devices& group, const char* member);
    // The spread of the players' positions carried forward to one moment from when each was taken.
    static double PositionSpread(const Devices& group);

private:
    std::unique_ptr<BackgroundProcess> StartPlayer(const std::string& id, bool push);

    std::filesystem::path m_dir;
    std::vector<std::string> m_ids;
    MosquittoBroker m_broker;
    std::optional<ContentServerProcess> m_server;
    std::vector<std::unique_ptr<BackgroundProcess>> m_players;
    std::unique_ptr<ConsoleSession> m_console;
};

}  // namespace Quenby::Testing
