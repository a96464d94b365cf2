// A file replaced whole or not at all: given up part way (a stop, or the writer going before its
// thread finished), the old file stays as it was and no half-written file is left beside it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/services/AtomicFile.h"
#include "platform/services/AtomicFileWriter.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::FreshTempDir;

std::string Read(const std::filesystem::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The names in `dir`: the file itself and nothing else once a write has ended.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

bool WaitUntilDone(AtomicFileWriter& writer) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writer.Done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const std::string kOld = "the old contents\n";
// Several of the pieces the write goes in, so that a stop can fall between them.
const std::string kNew(5 << 20, 'n');

TEST(AtomicFileTest, AStopBeforeTheFileIsWholeKeepsTheOldOne) {
    const struct {
        const char* name;
        bool stop;
        const std::string& after;
    } cases[] = {
        {"stopped", true, kOld},
        {"not stopped", false, kNew},
    };
    for (const auto& c : cases) {
        const auto dir = FreshTempDir("atomic");
        std::ofstream(dir / "copy.json") << kOld;
        std::stop_source stop;
        if (c.stop) stop.request_stop();
        EXPECT_EQ(AtomicFile::Write(dir / "copy.json", kNew, stop.get_token()), !c.stop) << c.name;
        EXPECT_EQ(Read(dir / "copy.json"), c.after) << c.name;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"copy.json"}) << c.name;
        std::filesystem::remove_all(dir);
    }
}

TEST(AtomicFileWriterTest, WritesTheFileOnItsOwnThread) {
    const auto dir = FreshTempDir("writer");
    std::ofstream(dir / "copy.json") << kOld;
    AtomicFileWriter writer(dir / "copy.json", kNew);
    ASSERT_TRUE(WaitUntilDone(writer));
    EXPECT_EQ(Read(dir / "copy.json"), kNew);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"copy.json"});
    std::filesystem::remove_all(dir);
}

// Gone at once, as at a quit just after the catalog came: whichever way the race goes, the file
// is one whole version and nothing else is left.
TEST(AtomicFileWriterTest, GoneBeforeItsWriteEndedLeavesTheOldFileOrTheNewOne) {
    const std::string large(64 << 20, 'l');
    for (int round = 0; round < 3; ++round) {
        const auto dir = FreshTempDir("writer-gone");
        std::ofstream(dir / "copy.json") << kOld;
        { AtomicFileWriter writer(dir / "copy.json", large); }
        const std::string after = Read(dir / "copy.json");
        EXPECT_TRUE(after == kOld || after == large) << "round " << round << ": " << after.size() << " bytes";
        EXPECT_EQ(Names(dir), std::vector<std::string>{"copy.json"}) << "round " << round;
        std::filesystem::remove_all(dir);
    }
}

TEST(AtomicFileWriterTest, AFailureIsLoggedAndTheOldFileStays) {
    const auto dir = FreshTempDir("writer-fails");
    std::filesystem::create_directories(dir / "copy.json" / "in-the-way");  // nothing can be renamed onto it
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    {
        AtomicFileWriter writer(dir / "copy.json", kNew);
        ASSERT_TRUE(WaitUntilDone(writer));
    }
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cannot write " + (dir / "copy.json").string() + ": rename failed"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "copy.json" / "in-the-way"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"copy.json"});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Quenby::Platform
