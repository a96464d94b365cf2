#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/RatingSummary.h"

namespace QuenbyServer {

class MediaLibrary;

// The contents the server offers, read once from the content folder's catalog.json (layout in
// server/README.md), and served as content-platform records: addresses under the public URL's
// /media/, sizes of the files, and the live rating summaries. A film's address (a VIDEO record's
// "full_url") names the version of its file when the records are made ("?v=", see MediaAnswer), so
// a player resuming it never joins the bytes of two versions.
class Catalog {
public:
    static constexpr int kDefaultOwnerId = 152;
    // The longest film length a content may give ("duration", seconds): a week.
    static constexpr double kMaxDurationSeconds = 7 * 24 * 3600;

    // Reads and checks the file; every media and thumbnail path must name a file of `media`,
    // which the catalog keeps a reference to. Throws with the file, the content and the field at
    // fault.
    static Catalog Load(const std::filesystem::path& catalogFile, const MediaLibrary& media);

    Catalog(Catalog&&) noexcept;
    Catalog& operator=(Catalog&&) noexcept;
    ~Catalog();

    std::size_t Size() const;
    bool HasContent(int contentId) const;

    // The records of one owner's contents that carry every tag of `tags` (all of them when it is
    // empty), in catalog order. Contents without votes get an empty summary.
    nlohmann::ordered_json Records(int ownerId, const std::vector<std::string>& tags, const std::string& publicUrl,
                                   const std::map<int, RatingSummary>& summaries) const;

    // Every content as catalog.json has it (id, owner_id, name, type, view, media, thumbnail, tags,
    // info), in catalog order: what the operator console lists.
    nlohmann::ordered_json Listing() const;

    // The versions of the films' files as the records name them (`?v=`), one after another: it
    // changes when a film file is replaced on disk.
    std::string FilmVersions() const;

private:
    struct Entry;

    Catalog();

    std::vector<Entry> m_entries;
    // A content's id to its index in m_entries: a vote asks for it, so it is not a scan.
    std::unordered_map<int, std::size_t> m_indexOfId;
    const MediaLibrary* m_media = nullptr;
};

}  // namespace QuenbyServer
