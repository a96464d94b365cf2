#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A program run by a test. It gets SIGKILL (or `deathSignal`) when this process ends, even by a
// crash, so it never outlives the tests; the destructor also ends it if still running.
class ChildProcess {
public:
    struct Options {
        std::optional<uid_t> uid{};  // run as this user (needs root)
        gid_t gid = 0;
        bool captureOutput = false;  // standard output and error into one pipe, else to /dev/null
        int deathSignal = 9;         // SIGKILL
    };

    explicit ChildProcess(const std::vector<std::string>& arguments, const Options& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The next line of the captured output; none once the child closes it.
    std::optional<std::string> ReadLine();
    // The captured output from here until the child closes it.
    std::string ReadOutput();

    pid_t Pid() const { return m_pid; }
    void Signal(int signal) const;
    bool HasExited();
    // The exit code; -1 when a signal ended the child.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_pending;
    std::optional<int> m_exitCode;
};
