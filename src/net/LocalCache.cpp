#include "net/LocalCache.h"

#include "util/Utils.h"

namespace Quenby {

std::string LocalCache::LocalFileUrl(const std::string& path) {
    // A URL ends its path at "#" and "?" and decodes "%XX": those are written as escapes, so the
    // address reads back as exactly this path.
    std::string url = path.starts_with("/") ? "file://" : "file:///";
    for (char c : path) {
        switch (c) {
            case '%':
                url += "%25";
                break;
            case '#':
                url += "%23";
                break;
            case '?':
                url += "%3F";
                break;
            default:
                url += c;
        }
    }
    return url;
}

std::string LocalCache::ContentPrefix(const std::string& name, std::int32_t id) {
    std::string underscored = name;
    for (char& c : underscored)
        if (c == ' ') c = '_';
    return Utils::GetSafeFilename("_" + underscored + "_" + std::to_string(id) + "_");
}

std::string LocalCache::WithoutQuery(const std::string& fileName) { return fileName.substr(0, fileName.find('?')); }

std::string LocalCache::LocalVideoName(bool useZephrin, const std::string& name, std::int32_t id,
                                       const std::string& fileName) {
    std::string safe = Utils::GetSafeFilename(WithoutQuery(fileName));
    if (useZephrin) return ContentPrefix(name, id) + safe;
    // Alone, the name must still be a file of the cache folder: "", "." and ".." are not.
    if (safe.empty() || safe == "." || safe == "..") return "_" + safe;
    return safe;
}

bool LocalCache::AcceptsRecordFileName(const std::string& fileName) {
    const bool plain = !fileName.empty() && fileName.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
                       fileName != "." && fileName != "..";
    if (!plain)
        Utils::DebugLog("refused the catalog file name \"" + fileName + "\": it names no file of the cache folder " +
                        "(empty, a path separator, or . or ..)");
    return plain;
}

}  // namespace Quenby
