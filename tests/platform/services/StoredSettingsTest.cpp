#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/services/AtomicFile.h"
#include "platform/services/DeviceIdentity.h"
#include "platform/services/StoredSettings.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::FreshTempDir;

TEST(StoredSettingsTest, ValuesSurviveARestart) {
    auto dir = FreshTempDir("settings");
    {
        StoredSettings settings(dir / "settings.json");
        settings.SetString("LastModality", "NoVR");
        settings.SetString("other", "x");
        settings.DeleteKey("other");
    }
    StoredSettings reopened(dir / "settings.json");
    EXPECT_EQ(reopened.GetString("LastModality"), "NoVR");
    EXPECT_FALSE(reopened.HasKey("other"));
    EXPECT_EQ(reopened.GetString("missing", "fallback"), "fallback");
    std::filesystem::remove_all(dir);
}

TEST(StoredSettingsTest, AFailedWriteLeavesTheOldFileIntact) {
    auto dir = FreshTempDir("settings");
    auto file = dir / "settings.json";
    StoredSettings settings(file);
    settings.SetString("LastModality", "Cardboard");
    // Block the new file the write goes through, so the write fails half way.
    auto blocker = file;
    blocker += ".tmp" + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);
    EXPECT_THROW(settings.SetString("LastModality", "NoVR"), std::runtime_error);
    std::filesystem::remove(blocker);
    EXPECT_EQ(StoredSettings(file).GetString("LastModality"), "Cardboard");
    std::filesystem::remove_all(dir);
}

TEST(StoredSettingsTest, AnUnreadableFileIsKeptAsideAndSettingsStartEmpty) {
    auto dir = FreshTempDir("settings");
    auto file = dir / "settings.json";
    std::ofstream(file) << "{ not json";
    ::testing::internal::CaptureStdout();
    StoredSettings settings(file);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(settings.HasKey("LastModality"));
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.json.broken"));
    EXPECT_THAT(out, ::testing::HasSubstr("settings.json is not readable"));
    std::filesystem::remove_all(dir);
}

TEST(DeviceIdentityTest, TheIdentifierIsMadeOnceAndKept) {
    auto dir = FreshTempDir("identity");
    Folders folders = Folders::Under(dir);
    folders.Create();
    std::string first = DeviceIdentity::LoadOrCreate(folders);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(DeviceIdentity::LoadOrCreate(folders), first);
    std::filesystem::remove_all(dir);
}

// The id names the device's push topic: a file that holds anything but 32 hex digits is replaced,
// with a line that says so; a first start makes one without a word.
TEST(DeviceIdentityTest, OnlyAnIdentifierOf32HexDigitsIsKept) {
    const std::string hex32 = "0123456789abcdef0123456789ABCDEF";
    struct Case {
        const char* name;
        std::optional<std::string> file;
        bool kept;
    };
    const Case cases[] = {
        {"no file", std::nullopt, false},      {"empty", "", false},
        {"a topic wildcard", "#", false},      {"31 hex digits", hex32.substr(1), false},
        {"33 hex digits", hex32 + "0", false}, {"32 characters, not hex", std::string(30, 'a') + "/#", false},
        {"32 hex digits", hex32 + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = FreshTempDir("identity");
        Folders folders = Folders::Under(dir);
        folders.Create();
        if (c.file) std::ofstream(dir / DeviceIdentity::kFileName) << *c.file;
        ::testing::internal::CaptureStdout();
        std::string id = DeviceIdentity::LoadOrCreate(folders);
        std::string out = ::testing::internal::GetCapturedStdout();
        if (c.kept) {
            EXPECT_EQ(id, hex32);
        } else {
            EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{32}"));
            std::ifstream stored(dir / DeviceIdentity::kFileName);
            std::string again;
            stored >> again;
            EXPECT_EQ(again, id);
        }
        const bool replaced = c.file && !c.kept;
        EXPECT_EQ(out.find("holds no identifier of 32 hex digits") != std::string::npos, replaced) << out;
        std::filesystem::remove_all(dir);
    }
}

TEST(FoldersTest, DataDirPutsEverythingUnderOneFolder) {
    Folders f = Folders::Under("/x/run");
    EXPECT_EQ(f.persistentData, "/x/run");
    EXPECT_EQ(f.temporaryCache, "/x/run/cache");
    EXPECT_EQ(f.settingsFile, "/x/run/settings.json");
    EXPECT_EQ(f.state, "/x/run/state");
    EXPECT_EQ(f.pictures, "/x/run/pictures");
}

// A relative data folder is taken against the working folder, once, as the program starts.
TEST(FoldersTest, DataDirIsMadeAbsolute) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    struct Case {
        const char* dir;
        std::filesystem::path persistentData;
    };
    for (const Case& c :
         {Case{"reldir", cwd / "reldir"}, Case{"./a/../films#1/", cwd / "films#1"}, Case{"/x/run/", "/x/run"}}) {
        Folders f = Folders::Under(c.dir);
        EXPECT_EQ(f.persistentData, c.persistentData) << c.dir;
        EXPECT_EQ(f.temporaryCache, c.persistentData / "cache") << c.dir;
    }
}

// The base directory rules: a relative value of an XDG variable is ignored.
TEST(FoldersTest, RelativeXdgFoldersAreIgnored) {
    struct Variable {
        const char* name;
        std::string saved;
        bool set;
    };
    std::vector<Variable> saved;
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_PICTURES_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
    }
    ::setenv("HOME", "/home/u", 1);
    ::setenv("XDG_DATA_HOME", "rel/share", 1);
    ::setenv("XDG_CACHE_HOME", "/c", 1);
    ::setenv("XDG_CONFIG_HOME", "rel/config", 1);
    ::setenv("XDG_STATE_HOME", "/s", 1);
    ::setenv("XDG_PICTURES_DIR", "rel/pictures", 1);
    Folders f = Folders::FromEnvironment();
    for (const Variable& v : saved) v.set ? ::setenv(v.name, v.saved.c_str(), 1) : ::unsetenv(v.name);
    EXPECT_EQ(f.persistentData, "/home/u/.local/share/quenby");
    EXPECT_EQ(f.temporaryCache, "/c/quenby");
    EXPECT_EQ(f.settingsFile, "/home/u/.config/quenby/settings.json");
    EXPECT_EQ(f.state, "/s/quenby");
    EXPECT_EQ(f.pictures, "/home/u/Pictures");
}

}  // namespace
}  // namespace Quenby::Platform
