#include "support/server/ServerProgram.h"

#include <signal.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

std::filesystem::path ServerProgram::Path() { return std::filesystem::path(QUENBY_BINARY_DIR) / "quenby-server"; }

namespace {

std::vector<std::string> Arguments(const std::filesystem::path& content, const std::vector<std::string>& more) {
    std::vector<std::string> arguments{ServerProgram::Path().string(), "--content", content.string(), "--listen",
                                       "127.0.0.1:0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

}  // namespace

ServerProgram::ServerProgram(const std::filesystem::path& content, const std::vector<std::string>& moreArguments)
    : m_program(Arguments(content, moreArguments), {.captureOutput = true}) {
    // The start line names the media address, with the port actually bound.
    const std::regex started(R"(media at https://127\.0\.0\.1:(\d+)/media/)");
    std::smatch match;
    std::optional<std::string> line;
    std::string output;
    while ((line = m_program.ReadLine()) && !std::regex_search(*line, match, started)) {
        output += *line + "\n";
    }
    if (!line) {
        throw std::runtime_error("quenby-server ended without its start line:\n" + output);
    }
    m_port = std::stoi(match[1]);
    m_drain = std::thread([this] {
        while (std::optional<std::string> line = m_program.ReadLine()) {
            {
                std::lock_guard lock(m_logMutex);
                m_log.push_back(std::move(*line));
                if (m_log.size() > kKeptLines) {
                    m_log.pop_front();
                }
            }
            m_logGrew.notify_all();
        }
    });
}

bool ServerProgram::LogShows(const std::string& part, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_logMutex);
    return m_logGrew.wait_for(lock, limit, [&] {
        for (const std::string& line : m_log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    });
}

ServerProgram::~ServerProgram() {
    Kill();
    m_drain.join();
}

void ServerProgram::Kill() {
    if (!m_program.HasExited()) {
        m_program.Signal(SIGKILL);
    }
    m_program.Wait();
}

long ServerProgram::ResidentKib() const {
    std::ifstream status("/proc/" + std::to_string(Pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    throw std::runtime_error("no resident memory of process " + std::to_string(Pid()));
}

double ServerProgram::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(Pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold spaces), from the third on.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::stol(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
