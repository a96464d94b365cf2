#include "core/ServerOptions.h"

#include "core/GroupHub.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "http/HttpsEngine.h"

namespace QuenbyServer {

ListenAddress ListenAddress::Parse(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        throw std::invalid_argument("--listen " + text + ": expected HOST:PORT, for example 127.0.0.1:8443");
    }
    ListenAddress address;
    address.host = text.substr(0, colon);
    if (address.host.size() >= 2 && address.host.front() == '[' && address.host.back() == ']') {
        address.host = address.host.substr(1, address.host.size() - 2);
    } else if (address.host.find(':') != std::string::npos) {
        throw std::invalid_argument("--listen " + text + ": write an IPv6 host in brackets, for example [::1]:8443");
    }
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, address.port);
    if (address.host.empty() || first == last || error != std::errc() || end != last || address.port < 0 ||
        address.port > 65535) {
        throw std::invalid_argument("--listen " + text + ": expected HOST:PORT with a port from 0 to 65535");
    }
    return address;
}

std::filesystem::path ServerOptions::CatalogFile() const { return contentDir / "catalog.json"; }

std::filesystem::path ServerOptions::MediaDir() const { return contentDir / "media"; }

std::filesystem::path ServerOptions::UploadDir() const { return contentDir / ".uploads"; }

std::filesystem::path ServerOptions::CertFile() const {
    return certFile.empty() ? contentDir / "tls" / "server.pem" : certFile;
}

std::filesystem::path ServerOptions::OperatorPasswordFile() const { return contentDir / "operator-password"; }

std::filesystem::path ServerOptions::KeyFile() const {
    return keyFile.empty() ? contentDir / "tls" / "server.key" : keyFile;
}

std::string ServerOptions::StoreUrl() const {
    return storeUrl.empty() ? "sqlite:" + (contentDir / "quenby.db").string() : storeUrl;
}

std::string ServerOptions::PublicUrl(int boundPort) const {
    if (!publicUrl.empty()) {
        std::string url = publicUrl;
        while (url.ends_with('/')) {
            url.pop_back();
        }
        return url;
    }
    std::string host = ListenAddress::Parse(listen).host;
    if (host == "0.0.0.0" || host == "::") {
        host = "localhost";
    } else if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";
    }
    return "https://" + host + ":" + std::to_string(boundPort);
}

HttpsEngineSettings ServerOptions::EngineSettings() const {
    const auto millis = [](double seconds) { return std::chrono::milliseconds(std::llround(seconds * 1000)); };
    HttpsEngineSettings settings;
    settings.threads = threads > 0 ? threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    settings.maxConnections = maxConnections;
    settings.maxPerAddress = maxPerAddress;
    settings.silentBudget = silentBudget;
    settings.silentGrace = millis(silentGrace);
    settings.handshakeTimeout = millis(handshakeTimeout);
    settings.headTimeout = millis(headTimeout);
    settings.bodyTimeout = millis(bodyTimeout);
    settings.idleTimeout = millis(idleTimeout);
    settings.sendTimeout = millis(sendTimeout);
    return settings;
}

void ServerOptions::Check() const {
    ListenAddress::Parse(listen);
    if (contentDir.empty()) {
        throw std::invalid_argument("--content: the content folder is required");
    }
    if (!publicUrl.empty() && !publicUrl.starts_with("https://") && !publicUrl.starts_with("http://")) {
        throw std::invalid_argument("--public-url " + publicUrl + ": expected an address beginning with https://");
    }
    if (threads < 0 || threads > 256) {
        throw std::invalid_argument("--threads " + std::to_string(threads) + ": expected 0 (automatic) to 256");
    }
    if (maxConnections < 1) {
        throw std::invalid_argument("--max-connections " + std::to_string(maxConnections) + ": expected at least 1");
    }
    if (maxPerAddress < 1) {
        throw std::invalid_argument("--max-per-address " + std::to_string(maxPerAddress) + ": expected at least 1");
    }
    if (maxUploadMib < 1 || maxUploadMib > (std::uint64_t{1} << 30)) {
        throw std::invalid_argument("--max-upload-mib " + std::to_string(maxUploadMib) +
                                    ": expected 1 to 1073741824 (MiB)");
    }
    if (!mqtt.empty()) {
        BrokerAddress::Parse(mqtt);
    }
    const std::pair<const char*, double> timeouts[] = {
        {"--handshake-timeout", handshakeTimeout}, {"--head-timeout", headTimeout}, {"--body-timeout", bodyTimeout},
        {"--idle-timeout", idleTimeout},           {"--send-timeout", sendTimeout},
    };
    for (const auto& [flag, seconds] : timeouts) {
        if (!(seconds >= 0.001 && seconds <= 86400)) {
            throw std::invalid_argument(std::string(flag) + " " + std::to_string(seconds) +
                                        ": expected a number of seconds from 0.001 to 86400");
        }
    }
}

}  // namespace QuenbyServer
