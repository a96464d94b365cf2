#pragma once
// A test that runs build/quenby --headless in a folder of its own: its own --data-dir and its own
// XDG_RUNTIME_DIR (where the deep-link socket lives), so runs never meet, also under ctest -j.
// A test that needs the content server starts one with StartServer().

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/ContentServerProcess.h"
#include "support/PlayerRun.h"
#include "support/Process.h"

namespace Quenby::Testing {

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenby-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::filesystem::create_directories(m_dir / "run");
        std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(Cache());
    }
    void TearDown() override {
        m_server.reset();
        std::filesystem::remove_all(m_dir);
    }

    ContentServerProcess& StartServer(const std::filesystem::path& content = ContentServerProcess::ContentDir(),
                                      const std::vector<std::string>& moreArgs = {}) {
        std::filesystem::create_directories(m_dir / "server-store");
        return m_server.emplace(m_dir / "server-store", content, moreArgs);
    }
    const ContentServerProcess& Server() const { return *m_server; }
    // The options that point the player at the running content server.
    std::vector<std::string> Online() const {
        return {"--server", m_server->Url(), "--ca-file", ContentServerProcess::CaFile()};
    }

    // Runs the player headless with `args` after the folder options.
    PlayerRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--headless", "--data-dir", (m_dir / "player").string()});
        ProcessResult r = RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", args,
                                     {"XDG_RUNTIME_DIR=" + (m_dir / "run").string()});
        return {r.exitCode, r.out, r.err};
    }
    // The player's local data folder (persistent data + "/data/").
    std::filesystem::path Cache() const { return m_dir / "player" / "data"; }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::optional<ContentServerProcess> m_server;
};

}  // namespace Quenby::Testing
