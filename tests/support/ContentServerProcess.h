#pragma once
// build/quenby-server serving the demo content on a free loopback port, with its own SQLite store
// in a folder of the test. The constructor returns once the server listens; the destructor stops it.

#include <filesystem>
#include <string>
#include <vector>

#include "support/BackgroundProcess.h"

namespace Quenby::Testing {

class ContentServerProcess {
public:
    // Serves `contentDir` (by default the demo content of the run), with `moreArgs` after the others.
    explicit ContentServerProcess(const std::filesystem::path& storeDir,
                                  const std::filesystem::path& contentDir = ContentDir(),
                                  const std::vector<std::string>& moreArgs = {});

    // The content folder made once per test run (scripts/make-demo-content).
    static std::filesystem::path ContentDir();
    // "https://127.0.0.1:PORT", the player's --server.
    const std::string& Url() const { return m_url; }
    // The private CA of the content folder, the player's --ca-file.
    static std::string CaFile();
    // "METHOD PATH STATUS" of every request the server has logged, in order, once it has logged
    // at least `atLeast` of them (it logs a request after answering it), or after 10 s.
    std::vector<std::string> Requests(std::size_t atLeast = 0) const;

private:
    BackgroundProcess m_process;
    std::string m_url;
};

}  // namespace Quenby::Testing
