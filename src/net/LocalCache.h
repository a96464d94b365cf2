#pragma once
// The layout of the local file cache under GeneralData::localDataPath: its fixed entries and the
// naming rules the catalog, the posters, the media manager and the controllers share.

#include <cstdint>
#include <string>

namespace Quenby {

class LocalCache {
public:
    LocalCache() = delete;

    // The catalog as last fetched online, and the catalog in the older format.
    static constexpr const char* kContentsCopy = "Catalog_Zephrin.json";
    static constexpr const char* kOlderCatalog = "Catalog.json";
    static constexpr const char* kPosterFolder = "poster/";

    // "file://" + path when the path begins with "/", else "file:///" + path; "%", "#" and "?"
    // of the path are escaped (%25, %23, %3F).
    static std::string LocalFileUrl(const std::string& path);
    // "_" + name with each space as "_" + "_" + id + "_", made safe as a file name.
    static std::string ContentPrefix(const std::string& name, std::int32_t id);
    // The last segment of an address without its query: a server may add one (the version of the
    // file, "?v=…") that is no part of the file's name.
    static std::string WithoutQuery(const std::string& fileName);
    // The cache file name of a content's video: with the content-platform format the content
    // prefix and the safe file name (WithoutQuery), with the older format the safe file name alone
    // ("_" before it when it would otherwise be "", "." or "..", which name no file of the folder).
    static std::string LocalVideoName(bool useZephrin, const std::string& name, std::int32_t id,
                                      const std::string& fileName);
    // Whether a file name taken unchanged from a catalog record names a file of the cache folder
    // itself: not empty, no path separator, not "." or "..". A refused name is logged.
    static bool AcceptsRecordFileName(const std::string& fileName);
};

}  // namespace Quenby
