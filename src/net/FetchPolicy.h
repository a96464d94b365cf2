#pragma once
// Which addresses the system fetches. Addresses from a catalog or a server answer may only be web
// addresses (http:, https:); a file:// address is fetched only when it names a file inside the
// local cache (GeneralData::localDataPath), which is how the system builds its own local
// addresses. Everything else is refused with a log line.

#include <optional>
#include <string>

namespace Quenby::Platform {
class WebRequest;
}

namespace Quenby {

class FetchPolicy {
public:
    FetchPolicy() = delete;

    // Why `url` is not fetched, or none when it may be, with `cacheRoot` as the local cache.
    static std::optional<std::string> Refusal(const std::string& url, const std::string& cacheRoot);

    // A GET of `url` (decoded as an image when `image`), not yet sent; for a refused address a
    // request that is already done with the refusal as its error text, which is also logged.
    static Platform::WebRequest Get(const std::string& url, bool image);
};

}  // namespace Quenby
