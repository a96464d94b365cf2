#pragma once
// One picture per thumbnail address, shared by every item that shows it (a film in several
// categories, a catalog whose films share a picture): the first request of an address goes to the
// download queue and the others wait for its answer instead of fetching and decoding it again; a
// later request gets the picture at once while something still shows it. A failed answer is
// given to every waiting item, and the next request of the address asks again. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/DownloadData.h"

namespace Quenby::Platform {
class Texture2D;
}

namespace Quenby {

class SharedThumbnails {
public:
    using PictureReceiver = std::function<void(const std::shared_ptr<Platform::Texture2D>& picture)>;

    SharedThumbnails() = delete;

    // `held` at once with the address's picture when one is held, else `landed` with the answer
    // of its download when it comes.
    static void Request(const std::string& address, const PictureReceiver& held, DownloadData::DoneReceiver landed);

    // Back to the state at start-up (test fixtures).
    static void Reset();

private:
    using Waiting = std::vector<DownloadData::DoneReceiver>;
    struct Entry {
        std::weak_ptr<Platform::Texture2D> picture;
        // The receivers of the download under way, owned by its done receiver: gone with it when
        // the queue is torn down before it answers.
        std::weak_ptr<Waiting> waiting;
    };
    static void Landed(const std::string& address, Waiting& waiting, const Platform::WebRequest& request,
                       const std::string& url);

    static std::unordered_map<std::string, Entry> m_entries;
};

}  // namespace Quenby
