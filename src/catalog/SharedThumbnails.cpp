#include "catalog/SharedThumbnails.h"

#include "net/DownloadManager.h"
#include "platform/web/WebRequest.h"

namespace Quenby {

std::unordered_map<std::string, SharedThumbnails::Entry> SharedThumbnails::m_entries;

void SharedThumbnails::Reset() { m_entries.clear(); }

void SharedThumbnails::Request(const std::string& address, const PictureReceiver& held,
                               DownloadData::DoneReceiver landed) {
    Entry& entry = m_entries[address];
    if (std::shared_ptr<Platform::Texture2D> picture = entry.picture.lock()) {
        held(picture);
        return;
    }
    if (std::shared_ptr<Waiting> waiting = entry.waiting.lock()) {
        waiting->push_back(std::move(landed));
        return;
    }
    auto waiting = std::make_shared<Waiting>();
    waiting->push_back(std::move(landed));
    entry.waiting = waiting;
    DownloadManager::DownloadTexture(
        address,
        [address, waiting](const Platform::WebRequest& request, const std::string& url) {
            Landed(address, *waiting, request, url);
        },
        nullptr);
}

void SharedThumbnails::Landed(const std::string& address, Waiting& waiting, const Platform::WebRequest& request,
                              const std::string& url) {
    if (auto found = m_entries.find(address); found != m_entries.end()) {
        found->second.waiting.reset();
        if (request.Error().empty()) found->second.picture = request.Image();
    }
    // Taken out first: a receiver may ask for the address again.
    Waiting receivers = std::move(waiting);
    waiting.clear();
    for (const DownloadData::DoneReceiver& receive : receivers) receive(request, url);
}

}  // namespace Quenby
