// The write-ahead log of the SQLite store does not keep what a burst of writes made it grow to.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/SqliteCheckpointer.h"
#include "core/SqliteConnection.h"
#include "core/SqliteStore.h"
#include "support/server/TempFolder.h"

using namespace QuenbyServer;

namespace {

std::uintmax_t LogSize(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file.string() + "-wal", error);
    return error ? 0 : size;
}

// Waits (generously, for slow and sanitized runs) until the store's log file is empty.
bool LogEmptied(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (LogSize(file) > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void Burst(SqliteStore& store, int first, int count) {
    for (int device = first; device < first + count; ++device) {
        store.RegisterDevice("imei-" + std::to_string(device), std::string(200, 'n'));
    }
}

TEST(SqliteCheckpointerTest, TruncatesTheLogOnceTheStoreIsQuietAfterABurst) {
    const TempFolder folder;
    const auto file = folder.Path() / "burst.db";
    SqliteStore store(file, {std::chrono::milliseconds(20), std::chrono::hours(1)});
    Burst(store, 0, 3000);
    EXPECT_TRUE(LogEmptied(file)) << "the log still holds " << LogSize(file) << " bytes";
    EXPECT_TRUE(store.HasDevice(3000));
}

TEST(SqliteCheckpointerTest, ReportsTheStoresSizeWhenItHasGrown) {
    const TempFolder folder;
    const auto file = folder.Path() / "growing.db";
    testing::internal::CaptureStderr();
    {
        SqliteStore store(file, {std::chrono::milliseconds(20), std::chrono::milliseconds(0)});
        Burst(store, 0, 500);
        ASSERT_TRUE(LogEmptied(file));
        // A second burst emptied again means the checks that saw the first have all ended.
        Burst(store, 500, 1);
        ASSERT_TRUE(LogEmptied(file));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the SQLite store " + file.string() + " holds "), std::string::npos) << log;
}

TEST(SqliteCheckpointerTest, AsksTheWriterToFinishALongLogOnce) {
    const TempFolder folder;
    const auto file = folder.Path() / "long.db";
    SqliteConnection writer(file);
    {
        auto mode = writer.Query("PRAGMA journal_mode = WAL");
        ASSERT_TRUE(mode.Next());
    }
    writer.Execute("CREATE TABLE blobs (data BLOB NOT NULL)");
    // Never quiet long enough to be truncated.
    SqliteCheckpointer checkpointer(file,
                                    {std::chrono::hours(1), std::chrono::hours(1), std::chrono::milliseconds(10)});
    {
        // Between the size that asks for a finish and the bound at which the checkpointer would
        // hold writers up itself.
        SqliteConnection::Transaction transaction(writer);
        const std::string megabyte(1 << 20, 'b');
        for (std::uintmax_t written = 0; written < SqliteCheckpointer::kRestartAt + (1 << 20); written += 1 << 20) {
            writer.Execute("INSERT INTO blobs (data) VALUES (?1)", std::string_view(megabyte));
        }
        transaction.Commit();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!checkpointer.FinishWanted() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(checkpointer.FinishWanted()) << "the log holds " << LogSize(file) << " bytes";
    checkpointer.Finish(writer);
    EXPECT_FALSE(checkpointer.FinishWanted());
}

}  // namespace
