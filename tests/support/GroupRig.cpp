#include "support/GroupRig.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/Process.h"

namespace Quenby::Testing {

namespace fs = std::filesystem;

namespace {

const char* const kCatalogShown = "CATALOGMANAGER_Inactive => CATALOGMANAGER_Navigation";

std::string Server() { return std::string(QUENBY_BINARY_DIR) + "/quenby-server"; }

void Check(const ProcessResult& result, const std::string& what) {
    if (result.exitCode != 0) throw std::runtime_error(what + " failed: " + result.err + result.out);
}

// The demo content, linked into `content`, with its own catalog file and operator password.
void MakeContent(const fs::path& content, const std::vector<fs::path>& films) {
    fs::copy(ContentServerProcess::ContentDir(), content,
             fs::copy_options::recursive | fs::copy_options::create_hard_links);
    fs::remove(content / "catalog.json");
    fs::copy_file(ContentServerProcess::ContentDir() / "catalog.json", content / "catalog.json");
    Check(RunProcess("/bin/sh", {"-c", "printf 'secret\\nsecret\\n' | \"$0\" --content \"$1\" --set-operator-password",
                                 Server(), content.string()}),
          "setting the operator password");
    for (const fs::path& film : films)
        Check(RunProcess(Server(), {"--content", content.string(), "--add-film", film.string()}),
              "adding " + film.string());
}

}  // namespace

GroupRig::GroupRig(const fs::path& dir, std::vector<std::string> ids, const std::vector<std::string>& offline,
                   const std::vector<fs::path>& films)
    : m_dir(dir), m_ids(std::move(ids)) {
    fs::create_directories(m_dir);
    MakeContent(m_dir / "content", films);
    fs::create_directories(m_dir / "server-store");
    m_server.emplace(m_dir / "server-store", m_dir / "content", std::vector<std::string>{"--mqtt", m_broker.Url()});
    for (const std::string& id : m_ids) m_players.push_back(StartPlayer(id, true));
    for (const std::string& id : offline) m_players.push_back(StartPlayer(id, false));
    m_console = std::make_unique<ConsoleSession>(m_server->Url(), ContentServerProcess::CaFile(), "secret");
}

GroupRig::~GroupRig() = default;

std::unique_ptr<BackgroundProcess> GroupRig::StartPlayer(const std::string& id, bool push) {
    const fs::path dir = m_dir / id;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    std::ofstream(dir / "settings.json") << R"({"LastModality":"NoVR"})";
    std::ofstream(dir / "device-id") << id;
    std::vector<std::string> args{"--headless",    "--data-dir", dir.string(),
                                  "--quit-after",  "900",        "--server",
                                  m_server->Url(), "--ca-file",  ContentServerProcess::CaFile()};
    if (push) args.insert(args.end(), {"--push", m_broker.Url()});
    // A child takes the environment as it is at its start: a deep-link socket folder of its own.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    auto player = std::make_unique<BackgroundProcess>(std::string(QUENBY_BINARY_DIR) + "/quenby", args);
    if (before)
        ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    return player;
}

bool GroupRig::WaitUntilReady(std::chrono::seconds limit) {
    for (const auto& player : m_players)
        if (!player->WaitForLine(std::regex(kCatalogShown), limit)) return false;
    return WaitFor(
               [](const Devices& group) {
                   return std::all_of(group.begin(), group.end(), [](const Json& d) { return d["reachable"] == true; });
               },
               limit)
        .has_value();
}

GroupRig::Json GroupRig::Listing() { return m_console->Get("group").body["data"]["devices"]; }

std::optional<GroupRig::Devices> GroupRig::WaitFor(const std::function<bool(const Devices&)>& done,
                                                   std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        const Json devices = Listing();
        Devices group;
        for (const std::string& id : m_ids)
            for (const Json& device : devices)
                if (device["device"] == id) group.push_back(device);
        if (group.size() == m_ids.size() && done(group)) return group;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool GroupRig::All(const Devices& group, const std::string& state) {
    return std::all_of(group.begin(), group.end(), [&](const Json& d) { return d["state"] == state; });
}

double GroupRig::Spread(const Devices& group, const char* member) {
    auto [low, high] = std::minmax_element(group.begin(), group.end(), [&](const Json& a, const Json& b) {
        return a[member].get<double>() < b[member].get<double>();
    });
    return (*high)[member].get<double>() - (*low)[member].get<double>();
}

double GroupRig::PositionSpread(const Devices& group) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Devices carried;
    for (const Json& d : group)
        carried.push_back({{"now", d["position_ms"].get<double>() +
                                       double(now - d["sampled_at"].get<std::int64_t>()) * d["speed"].get<double>()}});
    return Spread(carried, "now");
}

}  // namespace Quenby::Testing
