#include "server/PostgresCluster.h"

// Only built for the PostgreSQL store, which needs libpqxx.
#ifdef QUENBY_SERVER_POSTGRES

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";
constexpr const char* kUser = "quenby";
constexpr const char* kPort = "5432";

std::string& Reason()
{
    static std::string reason;
    return reason;
}

// Who runs the cluster: root hands it to the "postgres" user, which initdb insists on.
struct Account {
    uid_t uid;
    gid_t gid;
};

std::optional<Account> ClusterAccount()
{
    if (getuid() != 0) {
        return Account{getuid(), getgid()};
    }
    const passwd* user = getpwnam("postgres");
    if (user == nullptr) {
        return std::nullopt;
    }
    return Account{user->pw_uid, user->pw_gid};
}

// Starts `arguments` as `account`; with `dieWithParent` it gets SIGQUIT when this process ends.
pid_t Spawn(const std::vector<std::string>& arguments, const Account& account, bool dieWithParent)
{
    // Everything the child needs is made before fork(): it may only make plain system calls.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    if (getuid() != account.uid &&
        (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0)) {
        _exit(126);
    }
    // Set after the change of user, which would clear it.
    if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent)) {
        _exit(126);
    }
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
}

int Wait(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasExited(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

} // namespace

PostgresCluster* PostgresCluster::Shared()
{
    static std::unique_ptr<PostgresCluster> cluster = []() -> std::unique_ptr<PostgresCluster> {
        try {
            return std::unique_ptr<PostgresCluster>(new PostgresCluster());
        } catch (const std::exception& failure) {
            Reason() = failure.what();
            return nullptr;
        }
    }();
    return cluster.get();
}

const std::string& PostgresCluster::SkipReason()
{
    return Reason();
}

PostgresCluster::PostgresCluster()
{
    if (!std::filesystem::exists(kBin / "initdb") || !std::filesystem::exists(kBin / "postgres")) {
        throw std::runtime_error("no PostgreSQL 15 in " + kBin.string() + " (scripts/setup installs it)");
    }
    const std::optional<Account> account = ClusterAccount();
    if (!account) {
        throw std::runtime_error("running as root, and there is no \"postgres\" user to run PostgreSQL as");
    }
    if (chown(m_folder.Path().c_str(), account->uid, account->gid) != 0) {
        throw std::runtime_error("cannot hand " + m_folder.Path().string() + " to the PostgreSQL user");
    }
    const std::string data = (m_folder.Path() / "data").string();
    if (Wait(Spawn({(kBin / "initdb").string(), "-D", data, "-U", kUser, "-A", "trust", "-E", "UTF8", "--no-sync"},
                   *account, false)) != 0) {
        throw std::runtime_error("initdb failed in " + data);
    }
    m_serverPid = Spawn({(kBin / "postgres").string(), "-D", data, "-k", m_folder.Path().string(), "-p", kPort, "-c",
                         "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                         "full_page_writes=off"},
                        *account, true);
    // The server is ready once it takes a connection; until then connecting fails at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        try {
            pqxx::connection probe(Url("postgres"));
            break;
        } catch (const pqxx::broken_connection&) {
            if (HasExited(m_serverPid)) {
                m_serverPid = -1;
                throw std::runtime_error("PostgreSQL did not start (data folder " + data + ")");
            }
            if (std::chrono::steady_clock::now() > deadline) {
                Stop();
                throw std::runtime_error("PostgreSQL took over 20 s to accept connections");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

PostgresCluster::~PostgresCluster()
{
    Stop();
}

void PostgresCluster::Stop()
{
    if (m_serverPid > 0) {
        kill(m_serverPid, SIGQUIT);
        Wait(m_serverPid);
        m_serverPid = -1;
    }
}

std::string PostgresCluster::Url(const std::string& database) const
{
    return "postgresql:///" + database + "?host=" + m_folder.Path().string() + "&port=" + kPort + "&user=" + kUser;
}

std::string PostgresCluster::NewDatabaseUrl()
{
    const std::string name = "test_" + std::to_string(++m_databases);
    pqxx::connection admin(Url("postgres"));
    pqxx::nontransaction work(admin);
    work.exec0("CREATE DATABASE " + work.quote_name(name));
    return Url(name);
}

#endif
