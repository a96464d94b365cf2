#pragma once

#include <memory>
#include <string>

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace QuenbyServer {

class OpenFile;

// The answer to a GET or HEAD of a media file, as HTTP caches and players expect: a strong ETag
// and Last-Modified on every answer; 304 when If-None-Match (or, without it, If-Modified-Since)
// says the client's copy is current; for a GET with one satisfiable byte range 206 with
// Content-Range, with a range that starts beyond the end 416 with "Content-Range: bytes */SIZE";
// a malformed range, a list of ranges, an unknown unit or an If-Range naming another version gives
// the whole file (200). An address that names a version ("?v=" and OpenFile::Version) other
// than the file's: a GET with a Range gets 412, anything else the current version.
class MediaAnswer {
public:
    static HttpResponse For(const HttpRequest& request, std::shared_ptr<const OpenFile> file,
                            const std::string& contentType);
};

}  // namespace QuenbyServer
