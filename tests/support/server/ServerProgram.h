#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/server/ChildProcess.h"

// The quenby-server program of this build serving a content folder on 127.0.0.1 at a port it
// picks, its log read as it comes (so that it never blocks on a full pipe), of which the last
// kKeptLines lines are kept. Ready when
// the constructor returns; killed in the destructor if still running.
class ServerProgram {
public:
    static std::filesystem::path Path();

    ServerProgram(const std::filesystem::path& content, const std::vector<std::string>& moreArguments = {});
    ~ServerProgram();
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    int Port() const { return m_port; }
    pid_t Pid() const { return m_program.Pid(); }
    // Resident memory of the program, in KiB.
    long ResidentKib() const;
    // Processor time the program used so far (user and system), in seconds.
    double CpuSeconds() const;

    void Kill();

    // Whether a kept line of the log holds `part`, waiting for one at most `limit`.
    bool LogShows(const std::string& part, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    ChildProcess m_program;
    static constexpr std::size_t kKeptLines = 1000;

    int m_port = 0;
    std::mutex m_logMutex;
    std::condition_variable m_logGrew;
    std::deque<std::string> m_log;
    std::thread m_drain;
};
