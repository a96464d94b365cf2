#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QuenbyServer {

class OpenFile;

// One answer for the HTTP engine: status, headers and a body that is either the text `body` (shared,
// so that one cached answer serves many requests without a copy) or, when `file` is set,
// `fileLength` bytes of the file from `fileOffset`. The engine streams either in chunks.
// The engine adds Content-Length, Connection and Date itself, and sends no body bytes for HEAD or
// a 304.
struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const OpenFile> file;
    std::uint64_t fileOffset = 0;
    std::uint64_t fileLength = 0;

    static HttpResponse Text(int status, std::string contentType, std::string body);
    static HttpResponse Text(int status, std::string contentType, std::shared_ptr<const std::string> body);

    std::uint64_t BodyLength() const { return file ? fileLength : body ? body->size() : 0; }
};

}  // namespace QuenbyServer
