#pragma once

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/server/ChildProcess.h"

// The quenby-server program of this build serving a content folder on 127.0.0.1 at a port it
// picks, its log read and dropped as it comes (so that it never blocks on a full pipe). Ready when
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

private:
    ChildProcess m_program;
    int m_port = 0;
    std::thread m_drain;
};
