#pragma once
// Fetches a resource bundle by address and version through the bundle cache: a bundle already
// cached under that address and version is opened from the cache, otherwise it is downloaded into
// the cache first (background file client). Opening runs in the background too. The cache lives in
// the temporary cache folder, "bundles/".
//
// Threads: main thread only; IsDone is polled once per frame (the download's notifications arrive
// in the engine's notification step). Destroying the request stops its download.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "platform/web/WebClient.h"

namespace Quenby::Platform {

class AssetBundle;

class AssetBundleRequest {
public:
    AssetBundleRequest(std::string url, std::uint32_t version);

    // Deletes every cached bundle. Throws std::runtime_error naming the folder when it cannot.
    static void ClearCache();
    // The cache file of `url` at `version`.
    static std::filesystem::path CachePath(const std::string& url, std::uint32_t version);

    // Throws std::logic_error when no web service runs and the bundle is not cached.
    void Send();
    bool IsDone();
    float Progress() const { return m_progress; }
    // Empty on success.
    const std::string& Error() const { return m_error; }
    std::shared_ptr<AssetBundle> Bundle() const { return m_bundle; }

private:
    void OpenInBackground();

    std::string m_url;
    std::filesystem::path m_path;
    WebClient m_client;
    std::future<std::shared_ptr<AssetBundle>> m_opening;
    bool m_done = false;
    float m_progress = 0;
    std::string m_error;
    std::shared_ptr<AssetBundle> m_bundle;
};

}  // namespace Quenby::Platform
