/*
 * Judges a request from its method name and its headers alone, returning a status and message to
 * refuse it or nothing to let it pass. The Transfer-Encoding lines are first flattened into one
 * list of codings, which decides whether the body's end can be found; the Host count is looked at
 * only when that succeeds. No state is kept between calls.
 */
#include "http/RequestChecks.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "http/UrlText.h"

namespace QuenbyServer {

namespace {

constexpr std::array<std::string_view, 9> kKnownMethods{"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                        "CONNECT", "OPTIONS", "TRACE", "PATCH"};

// Compares ASCII names without regard to case; differing lengths are unequal. The casts matter
// because tolower is undefined for negative char values.
bool SameText(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The codings of every Transfer-Encoding line, in order; a coding's parameters (after ";") are
// kept, so "chunked;x=1" is not taken for "chunked".
std::vector<std::string_view> Codings(const RequestChecks::Headers& headers) {
    // The views point into the header strings, so the list must not outlive `headers`.
    std::vector<std::string_view> codings;
    for (const auto& [name, value] : headers) {
        if (!SameText(name, "Transfer-Encoding")) {
            continue;
        }
        std::string_view rest = value;
        while (true) {
            const std::size_t comma = rest.find(',');
            // Empty elements are kept: "chunked," gives "chunked" and "", so the last coding is
            // not "chunked" and the request is refused.
            codings.push_back(Trimmed(rest.substr(0, comma)));
            if (comma == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(comma + 1);
        }
    }
    return codings;
}

std::optional<RequestChecks::Refusal> CheckFraming(const RequestChecks::Headers& headers) {
    const std::vector<std::string_view> codings = Codings(headers);
    if (codings.empty()) {
        return std::nullopt;
    }
    const auto chunkedCount = std::count_if(codings.begin(), codings.end(),
                                            [](std::string_view coding) { return SameText(coding, "chunked"); });
    // "chunked, gzip" and "chunked, chunked" stop here with 400; "gzip, chunked" passes and gets
    // 501 below.
    if (!SameText(codings.back(), "chunked") || chunkedCount != 1) {
        std::string list;
        for (const std::string_view coding : codings) {
            list += (list.empty() ? "" : ", ") + std::string(coding);
        }
        return RequestChecks::Refusal{400, "Transfer-Encoding \"" + UrlText::Escaped(list) +
                                               "\" does not end in one \"chunked\", so the body's end cannot be told"};
    }
    // Here the last coding is the only "chunked", so whatever else is found stands before it.
    for (const std::string_view coding : codings) {
        if (!SameText(coding, "chunked")) {
            return RequestChecks::Refusal{
                501, "the transfer coding \"" + UrlText::Escaped(coding) + "\" is not supported (only \"chunked\")"};
        }
    }
    return std::nullopt;
}

std::optional<RequestChecks::Refusal> CheckHost(unsigned version, const RequestChecks::Headers& headers) {
    const auto hosts = std::count_if(headers.begin(), headers.end(),
                                     [](const auto& header) { return SameText(header.first, "Host"); });
    if (hosts > 1) {
        return RequestChecks::Refusal{400, "the request names more than one Host"};
    }
    // Only the number of Host lines counts, so an empty value satisfies this. HTTP/1.0 (10) may
    // leave Host out, but two are refused in either version.
    if (hosts == 0 && version >= 11) {
        return RequestChecks::Refusal{400, "an HTTP/1.1 request must name its Host"};
    }
    return std::nullopt;
}

}  // namespace

bool RequestChecks::IsKnownMethod(std::string_view method) {
    // Matches case exactly, as HTTP methods are case-sensitive: "get" is unknown.
    return std::find(kKnownMethods.begin(), kKnownMethods.end(), method) != kKnownMethods.end();
}

std::optional<RequestChecks::Refusal> RequestChecks::HeadRefusal(unsigned version, const Headers& headers) {
    // When framing and Host are both wrong, the client is told of the framing.
    if (auto framing = CheckFraming(headers)) {
        return framing;
    }
    return CheckHost(version, headers);
}

}  // namespace QuenbyServer
