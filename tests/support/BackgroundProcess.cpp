#include "support/BackgroundProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "support/Process.h"

namespace Quenby::Testing {

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args) {
    // Everything the child needs is made before fork(): after it, only plain system calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for " + program);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("cannot start " + program);
    if (m_pid == 0) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
        int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    m_reader = std::thread([this, fd = ends[0]] { Collect(fd); });
}

BackgroundProcess::~BackgroundProcess() { Stop(); }

void BackgroundProcess::Collect(int fd) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        std::lock_guard lock(m_mutex);
        m_output.append(buffer, static_cast<std::size_t>(got));
        m_changed.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

std::optional<std::vector<std::string>> BackgroundProcess::WaitForLine(const std::regex& pattern,
                                                                       std::chrono::milliseconds limit) const {
    std::optional<std::vector<std::string>> found;
    WaitForOutput(
        [&](const std::string& output) {
            std::istringstream lines(output);
            std::smatch match;
            for (std::string line; std::getline(lines, line);)
                if (std::regex_search(line, match, pattern)) {
                    found.emplace(match.begin(), match.end());
                    return true;
                }
            return false;
        },
        limit);
    return found;
}

bool BackgroundProcess::WaitForOutput(const std::function<bool(const std::string&)>& done,
                                      std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    bool held = false;
    m_changed.wait_for(lock, limit, [&] { return (held = done(m_output)) || m_closed; });
    return held;
}

std::string BackgroundProcess::Output() const {
    std::lock_guard lock(m_mutex);
    return m_output;
}

int BackgroundProcess::Stop(int signal) {
    if (!m_exitCode) {
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (m_reader.joinable()) m_reader.join();
    return *m_exitCode;
}

}  // namespace Quenby::Testing
