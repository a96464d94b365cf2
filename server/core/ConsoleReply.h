#pragma once

#include <nlohmann/json.hpp>

#include "http/HttpResponse.h"

namespace QuenbyServer {

// A console call's answer: {"status": "OK", "data": DATA} as JSON, never stored by caches; a text
// that is not UTF-8 comes out with replacement characters rather than failing the answer.
inline HttpResponse ConsoleOk(const nlohmann::ordered_json& data) {
    HttpResponse response = HttpResponse::Text(200, "application/json",
                                               nlohmann::ordered_json{{"status", "OK"}, {"data", data}}.dump(
                                                   -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

}  // namespace QuenbyServer
