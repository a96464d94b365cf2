#pragma once

#include <string>

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace QuenbyServer {

class LiveCatalog;
class MediaLibrary;
class Store;

// The console's audience calls, for a signed-in session (ConsoleHandlers checks it first):
//   GET /console/api/analytics                       → data {"contents": [{"id", "name", "view",
//       "type", "plays", "watched_seconds", "votes": {"total", "mean"}}, …] most played first}
//   GET /console/api/analytics/film?id=N&from=S&to=S → data {"id", "name", "view", "plays",
//       "mean_watched_share", "completion": [share of plays at 0%, 10%, … 100%], "heat":
//       {"columns", "rows", "from", "to", "cells": counts row by row from the top}}
//   GET /console/api/analytics/heatmap.png?id=N&from=S&to=S → the heat over the film's frame at
//       the range's middle (HeatmapPicture)
// `from` and `to` are seconds of the film (default the whole film). No device is ever named.
class AnalyticsHandlers {
public:
    AnalyticsHandlers(const LiveCatalog& catalog, const MediaLibrary& media, Store& store);

    static bool Serves(const std::string& path);

    // Throws ApiError for a refused request.
    HttpResponse Handle(const HttpRequest& request) const;

private:
    HttpResponse Overview() const;
    HttpResponse Film(const HttpRequest& request, bool picture) const;

    const LiveCatalog& m_catalog;
    const MediaLibrary& m_media;
    Store& m_store;
};

}  // namespace QuenbyServer
