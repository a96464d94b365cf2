#pragma once
// A throwaway self-signed certificate for 127.0.0.1 and localhost with its P-256 key, made with the
// OpenSSL API at test time. Clients trust the certificate itself as their CA.

#include <filesystem>

namespace Quenby::Testing {

class SelfSignedCertificate {
public:
    // Writes the certificate and the key as PEM files. Throws std::runtime_error on failure.
    static void Write(const std::filesystem::path& certFile, const std::filesystem::path& keyFile);
};

}  // namespace Quenby::Testing
