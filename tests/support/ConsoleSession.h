#pragma once
// A signed-in operator console of a quenby-server program, over HTTPS trusting the content folder's
// CA, as the console's page talks to it: its cookie and CSRF token go with every call.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace Quenby::Testing {

class ConsoleSession {
public:
    struct Answer {
        int status = 0;  // 0: no answer at all
        nlohmann::json body;
    };

    // Signs in at `url` ("https://127.0.0.1:PORT"); throws, with the server's word, when refused.
    ConsoleSession(const std::string& url, const std::string& caFile, const std::string& password);
    ~ConsoleSession();

    Answer Get(const std::string& call);
    Answer Post(const std::string& call, const nlohmann::json& body);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace Quenby::Testing
