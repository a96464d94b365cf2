#include "support/ContentServerProcess.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace Quenby::Testing {

namespace {
std::vector<std::string> Arguments(const std::filesystem::path& storeDir, const std::filesystem::path& contentDir,
                                   const std::vector<std::string>& moreArgs) {
    std::vector<std::string> args{"--content", contentDir.string(),
                                  "--listen",  "127.0.0.1:0",
                                  "--db",      "sqlite:" + (storeDir / "quenby.db").string()};
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    return args;
}
}  // namespace

ContentServerProcess::ContentServerProcess(const std::filesystem::path& storeDir,
                                           const std::filesystem::path& contentDir,
                                           const std::vector<std::string>& moreArgs)
    : m_process(std::string(QUENBY_BINARY_DIR) + "/quenby-server", Arguments(storeDir, contentDir, moreArgs)) {
    // The start line comes once the socket is bound, and names the port actually taken.
    auto started = m_process.WaitForLine(std::regex(R"(media at (https://127\.0\.0\.1:\d+)/media/)"));
    if (!started)
        throw std::runtime_error("quenby-server did not start on " + contentDir.string() + ":\n" + m_process.Output());
    m_url = (*started)[1];
}

std::filesystem::path ContentServerProcess::ContentDir() { return QUENBY_E2E_CONTENT_DIR; }

std::string ContentServerProcess::CaFile() { return (ContentDir() / "tls" / "ca.pem").string(); }

namespace {
std::vector<std::string> RequestsIn(const std::string& log) {
    // One line per request: time, client address, method, path (escaped), status, then the range
    // asked, the bytes sent and the time taken.
    static const std::regex request(R"(^\S+ \S+ ([A-Z]+ \S+ \d{3}) range=.*$)");
    std::vector<std::string> requests;
    std::istringstream lines(log);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, match, request)) requests.push_back(match[1]);
    return requests;
}
}  // namespace

std::vector<std::string> ContentServerProcess::Requests(std::size_t atLeast) const {
    if (atLeast > 0) m_process.WaitForOutput([&](const std::string& log) { return RequestsIn(log).size() >= atLeast; });
    return RequestsIn(m_process.Output());
}

}  // namespace Quenby::Testing
