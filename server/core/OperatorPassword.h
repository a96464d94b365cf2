#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace QuenbyServer {

// The operator's console password, kept only as a salted PBKDF2-HMAC-SHA256 hash in one line of
// text, "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in hex), so the file gives away no
// password and the cost can be raised later without breaking stored hashes.
class OperatorPassword {
public:
    static constexpr int kIterations = 600000;

    // A new hash of `password` with a fresh random salt.
    static std::string Hash(const std::string& password);

    // Whether `password` matches `stored` (as Hash made it); false for a malformed `stored`.
    static bool Verify(const std::string& password, const std::string& stored);

    // Writes the hash of `password` to `file` (owner-only, replaced whole). Throws, naming the
    // file, when it cannot be written or the password is empty.
    static void Save(const std::filesystem::path& file, const std::string& password);

    // The stored hash, or none when no password was set.
    static std::optional<std::string> Load(const std::filesystem::path& file);
};

}  // namespace QuenbyServer
