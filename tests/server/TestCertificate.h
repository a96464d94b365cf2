#pragma once

#include <filesystem>

// A throwaway self-signed TLS certificate for localhost and 127.0.0.1 with its P-256 key, made at
// test time with the OpenSSL API. Clients trust the certificate itself as their CA.
class TestCertificate {
public:
    static void Write(const std::filesystem::path& certFile, const std::filesystem::path& keyFile);
};
