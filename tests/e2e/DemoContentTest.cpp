// scripts/make-demo-content run again over a content folder keeps what it did not make: a film
// added as the README shows (quenby-server --add-film) is still offered afterwards.

#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/ContentServerProcess.h"
#include "support/Process.h"

namespace Quenby::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

nlohmann::json ReadJson(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }

TEST(DemoContent, ARerunKeepsTheFilmsAddedToTheFolder) {
    const fs::path dir = fs::temp_directory_path() / ("quenby-demo-content-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // A copy of the made content: a rerun finds every file there and makes none.
    const fs::path made = ContentServerProcess::ContentDir();
    fs::create_directories(dir);
    fs::copy(made / "media", dir / "media", fs::copy_options::recursive);
    fs::copy(made / "tls", dir / "tls", fs::copy_options::recursive);
    fs::copy_file(made / "catalog.json", dir / "catalog.json");
    const std::size_t ours = ReadJson(dir / "catalog.json")["contents"].size();

    ProcessResult added =
        RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby-server",
                   {"--content", dir.string(), "--add-film", (made / "media/films/night-train.mp4").string(), "--title",
                    "Harbour", "--tags", "#live"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    ProcessResult rerun = RunProcess(std::string(QUENBY_SOURCE_DIR) + "/scripts/make-demo-content", {dir.string()});
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err;

    const nlohmann::json contents = ReadJson(dir / "catalog.json")["contents"];
    ASSERT_EQ(contents.size(), ours + 1);
    EXPECT_EQ(contents.back()["name"], "Harbour");
    EXPECT_TRUE(fs::exists(dir / "media" / contents.back()["media"].get<std::string>()));
    // Nothing changes on a further run.
    ProcessResult again = RunProcess(std::string(QUENBY_SOURCE_DIR) + "/scripts/make-demo-content", {dir.string()});
    EXPECT_THAT(again.out, HasSubstr("(0 files made)"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace Quenby::Testing
