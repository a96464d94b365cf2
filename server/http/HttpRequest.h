#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuenbyServer {

// One request as the HTTP engine read it, complete with its body. `path` is the target's path
// percent-decoded, without the query; the engine only hands on requests whose path is valid UTF-8
// without NUL. An upload (see HttpsEngine::BodyPlan) comes as `upload`, with `body` empty.
class UploadedFile;

struct HttpRequest {
    std::string client;  // the peer's address
    std::string method;
    std::string target;  // as sent
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<UploadedFile> upload;

    // The first value of the header `name` (any case), empty when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

}  // namespace QuenbyServer
