#pragma once

#include <memory>
#include <string>

#include "http/HttpResponse.h"

namespace QuenbyServer {

// One answer of the API: the HTTP status and the JSON text of the body, shared so that a cached
// contents answer goes to many requests without a copy.
struct ApiReply {
    int status = 200;
    std::shared_ptr<const std::string> body;

    // The answer as sent: JSON, never stored by caches.
    HttpResponse ToHttpResponse() const;
};

}  // namespace QuenbyServer
