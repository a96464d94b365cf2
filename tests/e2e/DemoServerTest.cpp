// How the demo scripts start their server (scripts/lib/start-server.bash): on a free port, named
// once it listens; on a port another server holds, a clear failure instead of talking to that one.

#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/ContentServerProcess.h"
#include "support/Process.h"

namespace Quenby::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DemoServer : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("quenby-demo-server-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "content" / "media");
        fs::create_directories(m_dir / "content" / "tls");
        for (const char* file : {"server.pem", "server.key"})
            fs::copy_file(ContentServerProcess::ContentDir() / "tls" / file, m_dir / "content" / "tls" / file);
        std::ofstream(m_dir / "content" / "catalog.json") << R"({"owner_id": 152, "contents": []})";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Starts a server at `listen` as the demo does, says its port, and stops it.
    ProcessResult StartAt(const std::string& listen) const {
        const std::string script =
            "source \"$1\"; start_server \"$2\" \"$3\" \"$4\" \"$5\" || exit 1; "
            "echo \"port $port\"; kill $server; wait $server || true";
        return RunProcess("/bin/bash", {"-c", script, "start-server",
                                        std::string(QUENBY_SOURCE_DIR) + "/scripts/lib/start-server.bash",
                                        std::string(QUENBY_BINARY_DIR) + "/quenby-server", (m_dir / "content").string(),
                                        listen, (m_dir / "server.log").string()});
    }

    fs::path m_dir;
};

TEST_F(DemoServer, TakesAFreePortAndNamesIt) {
    ProcessResult r = StartAt("127.0.0.1:0");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch port;
    ASSERT_TRUE(std::regex_search(r.out, port, std::regex(R"(port (\d+))"))) << r.out;
    EXPECT_GT(std::stoi(port[1]), 0);
}

TEST_F(DemoServer, APortAnotherServerHoldsStopsWithTheReason) {
    ContentServerProcess other(m_dir);
    const std::string taken = other.Url().substr(std::string("https://").size());
    ProcessResult r = StartAt(taken);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("port ")));
    EXPECT_THAT(r.err, HasSubstr("cannot listen on " + taken));
    EXPECT_THAT(r.err, HasSubstr("quenby-server did not start on " + taken));
}

}  // namespace
}  // namespace Quenby::Testing
