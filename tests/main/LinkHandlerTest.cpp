// `quenby LINK`, as the desktop runs it for a quenby:// link: a running player takes the link, and
// the second process ends; a bad link is refused first.

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/services/DeepLinkListener.h"
#include "support/BackgroundProcess.h"
#include "support/Process.h"

namespace Quenby {
namespace {

using ::testing::HasSubstr;
using Testing::RunProcess;

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/quenby";

// A loopback port that takes connections and never answers, so the player's first server call
// stays under way and its headless run keeps to the wall clock while the test talks to it.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot open a loopback port");
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST(LinkHandler, ALinkGivenAsTheArgumentGoesToTheRunningPlayer) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("quenby-link-" + std::to_string(::getpid()));
    fs::create_directories(root / "runtime");
    // Both players meet at this runtime folder's socket, apart from players of other tests.
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    const SilentServer server;
    Testing::BackgroundProcess running(
        kQuenby, {"--headless", "--modality", "NoVR", "--quit-after", "60", "--data-dir", (root / "data").string(),
                  "--server", "https://127.0.0.1:" + std::to_string(server.Port())});
    ASSERT_TRUE(running.WaitForLine(std::regex("scene loaded: MediaPlayer_NoVR"))) << running.Output();

    auto second = RunProcess(kQuenby, {"quenby://content?id=12"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.err, HasSubstr("the link was handed to the running player"));
    EXPECT_TRUE(
        running.WaitForLine(std::regex(R"(Callback_Instance_LinkActivated quenby://content\?id=12, id=12, 12)")))
        << running.Output();

    // A bad link is refused before it reaches the running player.
    for (const char* bad : {"http://example.org/content?id=3", "quenby://content?name=3", "quenby://content?id=x",
                            "quenby://catalog?id=3", "https://localhost:8443/"}) {
        SCOPED_TRACE(bad);
        for (const std::vector<std::string>& args : {std::vector<std::string>{bad}, {"--deeplink", bad}}) {
            auto refused = RunProcess(kQuenby, args);
            EXPECT_EQ(refused.exitCode, 2);
            EXPECT_THAT(refused.err, HasSubstr(std::string("not a link of the form quenby://content?id=N: ") + bad));
            EXPECT_THAT(refused.err, ::testing::Not(HasSubstr("handed to the running player")));
        }
    }
    // Another peer on the socket may still send one; the player logs what is missing.
    ASSERT_TRUE(Platform::DeepLinkListener::Forward(Platform::DeepLinkListener::DefaultSocketPath(),
                                                    "quenby://content?name=12"));
    EXPECT_TRUE(running.WaitForLine(std::regex(R"(deep link quenby://content\?name=12 has no query parameter "id")")))
        << running.Output();
    EXPECT_THAT(running.Output(), ::testing::Not(HasSubstr("example.org")));
    running.Stop();
    fs::remove_all(root);
}

TEST(LinkHandler, TheHelpNamesTheLinkArgumentAndTheArgumentAndDeeplinkTogetherAreRefused) {
    EXPECT_THAT(RunProcess(kQuenby, {"--help"}).out, HasSubstr("Usage: quenby [OPTIONS] [LINK]"));
    auto r = RunProcess(kQuenby, {"--deeplink", "quenby://content?id=1", "quenby://content?id=2"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, ::testing::StartsWith("quenby: "));
}

}  // namespace
}  // namespace Quenby
