// --remember keeps the server, the CA file and the spatial sound choice in the stored settings, so that a later run without
// them, as the desktop's link handler starts `quenby LINK`, talks to the same server.

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace Quenby {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

TEST(Remember, TheKeptServerAndCaFileServeLaterRunsWithoutThem) {
    const fs::path dir = fs::temp_directory_path() / ("quenby-remember-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ca.pem") << "";
    auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"--headless", "--modality",           "NoVR", "--quit-after", "0.5",
                                         "--data-dir", (dir / "data").string()};
        args.insert(args.end(), more.begin(), more.end());
        return Testing::RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", args);
    };
    auto settings = [&] { return nlohmann::json::parse(std::ifstream(dir / "data" / "settings.json")); };

    auto kept = run({"--server", "https://127.0.0.1:9", "--ca-file", (dir / "ca.pem").string(), "--spatial-sound",
                     "off", "--remember"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(settings()["ServerUrl"], "https://127.0.0.1:9");
    EXPECT_EQ(settings()["CaFile"], (dir / "ca.pem").string());
    EXPECT_EQ(settings()["SpatialSound"], "off");

    auto later = run({});
    ASSERT_EQ(later.exitCode, 0) << later.err;
    EXPECT_THAT(later.out, HasSubstr("https://127.0.0.1:9"));

    // Given once without --remember, another server is used and nothing kept changes.
    auto other = run({"--server", "https://127.0.0.1:7", "--spatial-sound", "on"});
    EXPECT_THAT(other.out, HasSubstr("https://127.0.0.1:7"));
    EXPECT_THAT(other.out, ::testing::Not(HasSubstr("https://127.0.0.1:9")));
    EXPECT_EQ(settings()["ServerUrl"], "https://127.0.0.1:9");
    EXPECT_EQ(settings()["SpatialSound"], "off");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace Quenby
