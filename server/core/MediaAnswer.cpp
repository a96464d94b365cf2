/*
 * Builds the HTTP answer for an open media file from the request's conditional and range headers.
 * For settles the cases in a fixed order: 304 when the client's copy is current, 412 when a range
 * is asked of a replaced version, 416 when the range cannot be met, and otherwise the part or the
 * whole file. The helpers above it each judge one header or the query and change nothing. The same
 * validators go on every answer, so a client can ask again with them.
 */
#include "core/MediaAnswer.h"

#include <optional>

#include "core/ApiHandlers.h"
#include "core/ByteRange.h"
#include "http/HttpDate.h"
#include "http/OpenFile.h"
#include "http/UrlText.h"

namespace QuenbyServer {

namespace {

// Strips spaces and tabs from both ends; text made only of them gives an empty view, which also
// keeps the second search from running without a match.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether the If-None-Match list (entity tags separated by commas, or "*") names `tag`, by the
// weak comparison: "W/" prefixes do not count.
bool ListNames(std::string_view list, std::string_view tag) {
    if (Trimmed(list) == "*") {
        return true;
    }
    // Walks from quote to quote, so "W/" prefixes and commas are passed over. For the list W/"5",
    // "7" and the tag "7", the quotes at 2 and 4 give "5", the search goes on from 5, and the
    // quotes at 7 and 9 give "7". An unclosed quote ends the search with no match.
    std::size_t at = 0;
    while (at < list.size()) {
        at = list.find('"', at);
        if (at == std::string_view::npos) {
            return false;
        }
        const std::size_t end = list.find('"', at + 1);
        if (end == std::string_view::npos) {
            return false;
        }
        if (list.substr(at, end - at + 1) == tag) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// If-Range holds when it names the current version: the same strong tag, or exactly its
// modification date.
bool IfRangeHolds(const HttpRequest& request, const OpenFile& file) {
    // Without the header there is no condition, so the range applies.
    if (!request.HasHeader("If-Range")) {
        return true;
    }
    // A named copy, because the trimmed view below points into it.
    const std::string header = request.Header("If-Range");
    const std::string_view condition = Trimmed(header);
    // A weak tag begins with W and not with a quote, so it is never compared as a tag and goes to
    // the date test.
    if (condition.starts_with('"')) {
        return condition == file.EntityTag();
    }
    const auto date = HttpDate::Parse(condition);
    return date && *date == file.ModifiedSeconds();
}

// The version a versioned address names ("?v=" in its query), none for a plain address.
std::optional<std::string> NamedVersion(const HttpRequest& request) {
    const std::size_t query = request.target.find('?');
    if (query == std::string::npos) {
        return std::nullopt;
    }
    const auto fields = UrlText::FormFields(std::string_view(request.target).substr(query + 1));
    const auto version = fields.find("v");
    // The value is copied out, as the parsed fields end with this function.
    return version == fields.end() ? std::nullopt : std::optional<std::string>(version->second);
}

bool ClientCopyIsCurrent(const HttpRequest& request, const OpenFile& file) {
    // If-None-Match decides alone when present: a tag that does not match means a fresh answer
    // even if the date would say the copy is current.
    if (request.HasHeader("If-None-Match")) {
        return ListNames(request.Header("If-None-Match"), file.EntityTag());
    }
    const auto since = HttpDate::Parse(Trimmed(request.Header("If-Modified-Since")));
    // A file no newer than the client's date counts as unchanged; without a usable date the answer
    // is no.
    return since && file.ModifiedSeconds() <= *since;
}

}  // namespace

HttpResponse MediaAnswer::For(const HttpRequest& request, std::shared_ptr<const OpenFile> file,
                              const std::string& contentType) {
    const std::uint64_t size = file->Size();
    const std::vector<std::pair<std::string, std::string>> validators{
        {"Accept-Ranges", "bytes"},
        {"ETag", file->EntityTag()},
        {"Last-Modified", HttpDate::Format(file->ModifiedSeconds())},
    };
    if (ClientCopyIsCurrent(request, *file)) {
        HttpResponse response;
        response.status = 304;
        response.headers = validators;
        return response;
    }
    // A part of another version than the one asked for would join two files: a resume across a
    // replaced film is refused, while a whole answer simply gives the current version.
    if (const auto version = NamedVersion(request);
        version && *version != file->Version() && request.method == "GET" && request.HasHeader("Range")) {
        HttpResponse response = ApiHandlers::Error(412, file->Path().filename().string() + " is no longer version " +
                                                            UrlText::Escaped(*version) + " (now " + file->Version() +
                                                            "): ask the catalog for its address again")
                                    .ToHttpResponse();
        response.headers.insert(response.headers.end(), validators.begin(), validators.end());
        return response;
    }
    // The whole file is the starting point, and it stays so for HEAD, for a request without Range
    // and when If-Range names another version.
    ByteRange range{ByteRange::Kind::Whole, 0, size};
    if (request.method == "GET" && request.HasHeader("Range") && IfRangeHolds(request, *file)) {
        range = ByteRange::Of(request.Header("Range"), size);
    }
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        HttpResponse response =
            ApiHandlers::Error(416, "the range " + UrlText::Escaped(request.Header("Range")) + " lies outside " +
                                        file->Path().filename().string() + " (" + std::to_string(size) + " bytes)")
                .ToHttpResponse();
        response.headers.insert(response.headers.end(), validators.begin(), validators.end());
        // The star stands for "no range", and the size after it lets the client choose one that
        // fits.
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return response;
    }
    HttpResponse response;
    response.headers = validators;
    response.headers.emplace_back("Content-Type", contentType);
    if (range.kind == ByteRange::Kind::Part) {
        response.status = 206;
        // The last position is inclusive, hence the - 1: 50 bytes from offset 100 of a 1000-byte
        // file read "bytes 100-149/1000".
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                           std::to_string(range.first + range.length - 1) + "/" +
                                                           std::to_string(size));
    }
    // The pointer is moved only here, after the last use of file; the offset and length come from
    // range.
    response.file = std::move(file);
    response.fileOffset = range.first;
    response.fileLength = range.length;
    return response;
}

}  // namespace QuenbyServer
