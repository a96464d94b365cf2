#include "platform/web/AssetBundleRequest.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/web/AssetBundle.h"

namespace Quenby::Platform {

namespace {

std::filesystem::path CacheFolder() { return Engine::Instance().GetFolders().temporaryCache / "bundles"; }

// FNV-1a of the address: a file name that does not depend on what the address contains.
std::string Digest(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    return out;
}

std::shared_ptr<AssetBundle> OpenFile(const std::filesystem::path& path, const std::string& url) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("the cached bundle " + path.string() + " cannot be read");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return AssetBundle::Open(bytes, url);
}

}  // namespace

AssetBundleRequest::AssetBundleRequest(std::string url, std::uint32_t version)
    : m_url(std::move(url)), m_path(CachePath(m_url, version)) {}

std::filesystem::path AssetBundleRequest::CachePath(const std::string& url, std::uint32_t version) {
    return CacheFolder() / (Digest(url) + "-" + std::to_string(version) + ".bundle");
}

void AssetBundleRequest::ClearCache() {
    std::error_code error;
    std::filesystem::remove_all(CacheFolder(), error);
    if (error)
        throw std::runtime_error("the bundle cache " + CacheFolder().string() +
                                 " cannot be cleared: " + error.message());
}

void AssetBundleRequest::Send() {
    if (std::filesystem::exists(m_path)) {
        OpenInBackground();
        return;
    }
    std::filesystem::create_directories(m_path.parent_path());
    m_client.onProgress = [this](WebClient&, const WebDownloadProgress& p) {
        if (p.totalBytesToReceive > 0)
            m_progress = static_cast<float>(p.bytesReceived) / static_cast<float>(p.totalBytesToReceive);
    };
    m_client.onCompleted = [this](WebClient&, const WebDownloadCompletion& c) {
        if (c.error) {
            OpenInBackground();
            return;
        }
        m_error = c.error.message;
        m_done = true;
    };
    m_client.DownloadFileAsync(m_url, m_path);
}

void AssetBundleRequest::OpenInBackground() { m_opening = std::async(std::launch::async, OpenFile, m_path, m_url); }

bool AssetBundleRequest::IsDone() {
    if (m_done || !m_opening.valid()) return m_done;
    if (m_opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    try {
        m_bundle = m_opening.get();
        m_progress = 1;
    } catch (const std::exception& e) {
        m_error = e.what();
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);  // a broken copy is fetched again next time
    }
    m_done = true;
    return true;
}

}  // namespace Quenby::Platform
