/*
 * Makes, checks and stores the operator password's hash. Hash draws a salt and runs Derive; Save
 * writes that line through a temporary file, and Load reads it back. Verify splits a stored line,
 * runs Derive again with the salt and iteration count found in it, and compares the results.
 * Failures of OpenSSL or of writing throw, while a malformed stored line merely fails to match.
 */
#include "core/OperatorPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/HexText.h"

namespace QuenbyServer {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// In hex the salt takes 32 characters and the hash 64.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Reads pairs of hex digits back into bytes; empty text or an odd length gives none.
std::optional<std::vector<unsigned char>> Bytes(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto [end, error] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
        // Both digits must be used up: "1g" parses as 1 but stops after one character, so it is
        // refused.
        if (error != std::errc() || end != hex.data() + 2 * i + 2) {
            return std::nullopt;
        }
    }
    return bytes;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
                                  std::size_t length) {
    std::vector<unsigned char> hash(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          hash.data()) != 1) {
        throw std::runtime_error("the password hash could not be computed (OpenSSL PBKDF2 failed)");
    }
    return hash;
}

}  // namespace

std::string OperatorPassword::Hash(const std::string& password) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw std::runtime_error("no random bytes for the password salt (OpenSSL RAND_bytes failed)");
    }
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + HexText(salt) + "$" +
           HexText(Derive(password, salt, kIterations, kHashBytes));
}

bool OperatorPassword::Verify(const std::string& password, const std::string& stored) {
    std::array<std::string_view, 4> parts;
    std::string_view rest = stored;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first three parts end at a "$" and the last takes all that remains, so a surplus "$"
        // lands in the hash part, where Bytes refuses it.
        const std::size_t end = i + 1 < parts.size() ? rest.find('$') : rest.size();
        if (end == std::string_view::npos) {
            return false;
        }
        parts[i] = rest.substr(0, end);
        // The last part has no separator to skip, so the step is capped at what is left.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    int iterations = 0;
    const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    const auto salt = Bytes(parts[2]);
    const auto expected = Bytes(parts[3]);
    // All parts are checked before Derive runs. The end test refuses a count with trailing
    // characters, such as "600000x".
    if (parts[0] != kScheme || error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 ||
        !salt || !expected) {
        return false;
    }
    // Deriving as many bytes as the stored hash has keeps the comparison below within both
    // buffers.
    const std::vector<unsigned char> actual = Derive(password, *salt, iterations, expected->size());
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // tell how much of the hash matched.
    return CRYPTO_memcmp(actual.data(), expected->data(), actual.size()) == 0;
}

void OperatorPassword::Save(const std::filesystem::path& file, const std::string& password) {
    if (password.empty()) {
        throw std::runtime_error("the operator password must not be empty");
    }
    const std::string hash = Hash(password);
    // The temporary file lies beside the target, so the rename stays within one file system and
    // readers see either the old file or the new one.
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // The mode is narrowed before the hash is written, so the hash is never in the file under
        // wider permissions.
        std::filesystem::permissions(temporary,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        out << hash << '\n';
        // Flushing first brings buffered write errors, such as a full disk, into the test below.
        // The block's end then closes the file before the rename.
        out.flush();
        if (!out) {
            throw std::runtime_error("cannot write the operator password file " + temporary.string());
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        throw std::runtime_error("cannot replace the operator password file " + file.string() + ": " +
                                 failure.message());
    }
}

std::optional<std::string> OperatorPassword::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // A missing file, an empty one and an empty first line all mean no password; the line's form
    // is left to Verify.
    if (!in || !std::getline(in, line) || line.empty()) {
        return std::nullopt;
    }
    return line;
}

}  // namespace QuenbyServer
