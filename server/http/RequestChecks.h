#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuenbyServer {

// Checks of a request that the engine makes before it hands the request on. A head that fails
// HeadRefusal() is answered before any body is read and the connection ends after the answer,
// since the bytes that follow can no longer be told apart from a request of their own: a
// Transfer-Encoding that does not end in one "chunked" (400), a coding before it that is not
// supported (501), no Host in HTTP/1.1 or more than one (400).
class RequestChecks {
public:
    struct Refusal {
        int status = 400;
        std::string message;
    };

    using Headers = std::vector<std::pair<std::string, std::string>>;

    // `version` as Beast gives it: 11 for HTTP/1.1, 10 for HTTP/1.0.
    static std::optional<Refusal> HeadRefusal(unsigned version, const Headers& headers);

    // The methods HTTP defines; any other is answered 501.
    static bool IsKnownMethod(std::string_view method);
};

}  // namespace QuenbyServer
