// The server's checks of a request head on any header lines ("Name: value" per line; the first
// byte picks HTTP/1.0 or 1.1): a refusal is 400 or 501 with a message, never anything else.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/RequestChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned version = data[0] % 2 == 0 ? 10 : 11;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    QuenbyServer::RequestChecks::Headers headers;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        const std::size_t colon = line.find(':');
        headers.emplace_back(std::string(line.substr(0, colon)),
                             colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1)));
    }
    const auto refusal = QuenbyServer::RequestChecks::HeadRefusal(version, headers);
    if (refusal && ((refusal->status != 400 && refusal->status != 501) || refusal->message.empty())) std::abort();
    return 0;
}
