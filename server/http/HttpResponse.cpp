#include "http/HttpResponse.h"

namespace QuenbyServer {

HttpResponse HttpResponse::Text(int status, std::string contentType, std::string body) {
    return Text(status, std::move(contentType), std::make_shared<const std::string>(std::move(body)));
}

HttpResponse HttpResponse::Text(int status, std::string contentType, std::shared_ptr<const std::string> body) {
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

}  // namespace QuenbyServer
