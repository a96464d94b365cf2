#pragma once
// A program of the build that runs beside a test (a server): its standard output and error are
// collected line by line as they come, so the test waits for a line instead of sleeping. The child
// gets SIGKILL if the test process dies; Stop() (and the destructor) ends it with SIGTERM.
//
//   BackgroundProcess server(program, {"--listen", "127.0.0.1:0"});
//   auto port = server.WaitForLine(std::regex(R"(port (\d+))"));   // (*port)[1]
//   ... server.Output() ...
//   server.Stop();

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace Quenby::Testing {

class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Waits for a line that `pattern` matches (also one that came earlier), at most `limit` of wall
    // time; the whole match and its groups, or none when the program closed its output or the time
    // ran out first.
    std::optional<std::vector<std::string>> WaitForLine(
        const std::regex& pattern, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until `done` holds for the output so far, at most `limit` of wall time; false when the
    // program closed its output or the time ran out first.
    bool WaitForOutput(const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Everything the program wrote so far.
    std::string Output() const;
    // Sends `signal` and waits for the program to end; its exit code, -1 when a signal ended it.
    int Stop(int signal = SIGTERM);

private:
    void Collect(int fd);

    pid_t m_pid = -1;
    std::optional<int> m_exitCode;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_output;
    bool m_closed = false;
};

}  // namespace Quenby::Testing
