// The quenby-server program itself: its command line, its start-up failures and a clean stop.

#include <gtest/gtest.h>

#include <signal.h>

#include <regex>

#include "support/server/ChildProcess.h"
#include "support/server/TestClient.h"
#include "support/server/TestContent.h"

namespace {

const std::string kProgram = std::string(QUENBY_BINARY_DIR) + "/quenby-server";

class ServerProgramTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kProgram)) {
            GTEST_SKIP() << kProgram << " is not built (build the quenby-server target)";
        }
    }

    static std::pair<int, std::string> Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kProgram);
        ChildProcess program(arguments, {.captureOutput = true});
        std::string errors = program.ReadOutput();
        return {program.Wait(), errors};
    }
};

TEST_F(ServerProgramTest, HelpNamesEveryOption) {
    const std::vector<std::string> arguments{kProgram, "--help"};
    ChildProcess program(arguments, {.captureOutput = true});
    const std::string help = program.ReadOutput();
    EXPECT_EQ(program.Wait(), 0);
    for (const char* option : {"--content", "--listen", "--cert", "--key", "--db", "--public-url", "--threads",
                               "--max-connections", "--max-per-address", "--handshake-timeout", "--head-timeout",
                               "--body-timeout", "--idle-timeout", "--send-timeout"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option << " missing from\n" << help;
    }
}

TEST_F(ServerProgramTest, VersionNeedsNoContentFolder) {
    const auto [exitCode, output] = Run({"--version"});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(^quenby-server \d+\.\d+\.\d+\n)"))) << output;
}

struct StartFailure {
    std::vector<std::string> arguments;  // "{content}" stands for the test content folder
    std::string says;
};

TEST_F(ServerProgramTest, StartFailuresSayWhatIsWrong) {
    const TestContent content;
    const std::string folder = content.Dir().string();
    const StartFailure cases[] = {
        {{}, "--content"},
        {{"--content", folder + "/nothing"}, "media folder " + folder + "/nothing/media does not exist"},
        {{"--content", folder, "--listen", "localhost"}, "--listen localhost"},
        {{"--content", folder, "--cert", folder + "/none.pem"},
         "cannot load the TLS certificate " + folder + "/none.pem"},
        {{"--content", folder, "--key", folder + "/catalog.json"},
         "cannot load the TLS key " + folder + "/catalog.json"},
        {{"--content", folder, "--db", "postgresql://quenby:hunter2@127.0.0.1:1/quenby"}, "postgresql://quenby:***@"},
    };
    for (const StartFailure& testCase : cases) {
        const auto [exitCode, errors] = Run(testCase.arguments);
        EXPECT_NE(exitCode, 0) << testing::PrintToString(testCase.arguments);
        EXPECT_NE(errors.find(testCase.says), std::string::npos) << errors << "\n  expected: " << testCase.says;
        EXPECT_EQ(errors.find("hunter2"), std::string::npos) << errors;
    }
}

TEST_F(ServerProgramTest, ServesUntilSigterm) {
    const TestContent content;
    ChildProcess program({kProgram, "--content", content.Dir().string(), "--listen", "127.0.0.1:0"},
                         {.captureOutput = true});
    // The start line names the media address, with the port actually bound.
    const std::regex started(R"(media at https://127\.0\.0\.1:(\d+)/media/)");
    std::smatch match;
    std::optional<std::string> line;
    while ((line = program.ReadLine()) && !std::regex_search(*line, match, started)) {}
    ASSERT_TRUE(line) << "the server ended without its start line";
    const int port = std::stoi(match[1]);

    EXPECT_EQ(TestClient(port, content.CaFile()).Get("/").status, 200);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_NE(program.ReadOutput().find("stopping on SIGTERM"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(content.Dir() / "quenby.db"));
}

}  // namespace
