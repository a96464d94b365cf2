// The operator password: only a salted slow hash is stored, and only the right password matches it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/OperatorPassword.h"
#include "support/server/TempFolder.h"

using namespace QuenbyServer;

namespace {

TEST(OperatorPassword, MatchesOnlyTheRightPasswordAndSaltsEveryHash) {
    const std::string hash = OperatorPassword::Hash("correct horse");
    EXPECT_TRUE(hash.starts_with("pbkdf2-sha256$600000$")) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    EXPECT_TRUE(OperatorPassword::Verify("correct horse", hash));
    EXPECT_FALSE(OperatorPassword::Verify("correct hors", hash));
    EXPECT_FALSE(OperatorPassword::Verify("", hash));
    const std::string again = OperatorPassword::Hash("correct horse");
    EXPECT_NE(again, hash);
    EXPECT_TRUE(OperatorPassword::Verify("correct horse", again));
}

TEST(OperatorPassword, MalformedStoredHashesMatchNothing) {
    const std::string salt = "00112233445566778899aabbccddeeff";
    const std::string hash = std::string(64, 'a');
    const std::string cases[] = {
        "",
        "secret",
        "pbkdf2-sha256$1000$" + salt,
        "pbkdf2-sha1$1000$" + salt + "$" + hash,
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$-5$" + salt + "$" + hash,
        "pbkdf2-sha256$1e3$" + salt + "$" + hash,
        "pbkdf2-sha256$1000$" + salt + "$",
        "pbkdf2-sha256$1000$$" + hash,
        "pbkdf2-sha256$1000$xyz1$" + hash,
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "a",
    };
    for (const std::string& stored : cases) {
        EXPECT_FALSE(OperatorPassword::Verify("secret", stored)) << stored;
    }
}

TEST(OperatorPassword, SavesAnOwnerOnlyFileThatLoadsBack) {
    TempFolder folder;
    const auto file = folder.Path() / "operator-password";
    EXPECT_FALSE(OperatorPassword::Load(file));
    OperatorPassword::Save(file, "first");
    OperatorPassword::Save(file, "second");
    const auto stored = OperatorPassword::Load(file);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(OperatorPassword::Verify("second", *stored));
    EXPECT_FALSE(OperatorPassword::Verify("first", *stored));
    const auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    EXPECT_THROW(OperatorPassword::Save(file, ""), std::runtime_error);
}

}  // namespace
