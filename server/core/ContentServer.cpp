#include "core/ContentServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "core/ApiHandlers.h"
#include "core/ConsoleHandlers.h"
#include "core/GroupConsole.h"
#include "core/GroupHub.h"
#include "core/LiveCatalog.h"
#include "core/MediaAnswer.h"
#include "core/MediaLibrary.h"
#include "core/OperatorPassword.h"
#include "core/PendingWork.h"
#include "core/ServerLog.h"
#include "core/ServerOptions.h"
#include "core/WorkerPool.h"
#include "http/HttpsEngine.h"
#include "http/OpenFile.h"
#include "http/UrlText.h"

namespace QuenbyServer {

namespace {

// Threads for the requests that query the store; the connections never wait for them.
constexpr int kStoreThreads = 8;
constexpr std::string_view kMediaPrefix = "/media/";
constexpr std::string_view kDevicePrefix = "/ws/device/";

constexpr const char* kHomePage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quenby content server</title></head>\n"
    "<body><h1>Quenby content server</h1><p>The server is running.</p></body></html>\n";

std::string OpenSslErrors() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        std::array<char, 256> buffer{};
        ERR_error_string_n(code, buffer.data(), buffer.size());
        text += text.empty() ? "" : "; ";
        text += buffer.data();
    }
    return text.empty() ? "unknown OpenSSL error" : text;
}

bool IsForm(const HttpRequest& request) {
    std::string type = request.Header("Content-Type");
    type = type.substr(0, type.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type == "application/x-www-form-urlencoded";
}

ApiRequest ToApiRequest(const HttpRequest& request) {
    ApiRequest apiRequest;
    apiRequest.isForm = IsForm(request);
    if (apiRequest.isForm) {
        apiRequest.fields = UrlText::FormFields(request.body);
    }
    return apiRequest;
}

// The device id in "/ws/device/ID" + `suffix`, or none when the path has another form.
std::optional<std::string> DeviceIn(std::string_view path, std::string_view suffix) {
    if (!path.starts_with(kDevicePrefix) || !path.ends_with(suffix) ||
        path.size() <= kDevicePrefix.size() + suffix.size()) {
        return std::nullopt;
    }
    const std::string_view id = path.substr(kDevicePrefix.size(), path.size() - kDevicePrefix.size() - suffix.size());
    if (id.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(id);
}

// The methods an address takes, for the Allow of a 405; empty for an address the server does not have.
std::string AllowedMethods(std::string_view path) {
    if (path == "/" || path.starts_with(kMediaPrefix) || DeviceIn(path, "/ratings")) {
        return "GET, HEAD";
    }
    if (path == "/api" || path == "/contents/api" || DeviceIn(path, "/rate") || DeviceIn(path, "/viewing")) {
        return "POST";
    }
    return "";
}

void SetUpTls(SSL_CTX& context, const ServerOptions& options) {
    const std::string cert = options.CertFile().string();
    const std::string key = options.KeyFile().string();
    // No passphrase prompt on the terminal: a key that needs one fails to load, with a message.
    SSL_CTX_set_default_passwd_cb(&context, [](char*, int, int, void*) { return 0; });
    if (SSL_CTX_use_certificate_chain_file(&context, cert.c_str()) != 1) {
        throw std::runtime_error("cannot load the TLS certificate " + cert + " (see --cert): " + OpenSslErrors());
    }
    if (SSL_CTX_use_PrivateKey_file(&context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("cannot load the TLS key " + key +
                                 " (see --key; keys with a passphrase are not supported): " + OpenSslErrors());
    }
    if (SSL_CTX_check_private_key(&context) != 1) {
        throw std::runtime_error("the TLS key " + key + " does not belong to the certificate " + cert + ": " +
                                 OpenSslErrors());
    }
}

HttpResponse Refusal(int status, const std::string& message) {
    return ApiHandlers::Error(status, message).ToHttpResponse();
}

// What a store thread's work answers: an API reply, or a whole response (the console's).
HttpResponse AsResponse(const ApiReply& reply) { return reply.ToHttpResponse(); }
HttpResponse AsResponse(HttpResponse response) { return response; }

// A vote's answer on its way from the store's writer. The ticket goes back only after the
// respond, and with it the connection it may be the last to hold, is gone.
struct PendingAnswer {
    std::shared_ptr<void> ticket;
    HttpsEngine::Respond respond;

    void operator()(const ApiReply& reply) const { respond(AsResponse(reply)); }
};

}  // namespace

struct ContentServer::Impl {
    Impl(const ServerOptions& serverOptions, Store& serverStore, LiveCatalog& serverCatalog,
         const MediaLibrary& serverMedia)
        : options(serverOptions),
          store(serverStore),
          catalog(serverCatalog),
          media(serverMedia),
          consoleSessions([file = options.OperatorPasswordFile()] { return OperatorPassword::Load(file); }),
          groupHub(options.mqtt.empty() ? nullptr : std::make_unique<GroupHub>(BrokerAddress::Parse(options.mqtt))),
          groupConsole(groupHub.get(), catalog),
          console(consoleSessions, catalog, media, store,
                  {options.contentDir, options.UploadDir(), options.maxUploadMib * 1024 * 1024, &groupConsole}),
          engine(
              options.EngineSettings(), [this](SSL_CTX& context) { SetUpTls(context, options); },
              [this](HttpRequest request, HttpsEngine::Respond respond) { Handle(std::move(request), respond); },
              Refusal,
              [this](const HttpRequest& head) {
                  return ConsoleHandlers::Serves(head.path) ? console.PlanBody(head) : HttpsEngine::BodyPlan{};
              }) {}

    void Handle(HttpRequest request, const HttpsEngine::Respond& respond);
    HttpResponse ServeMedia(const HttpRequest& request) const;

    // Runs `work` on a store thread and answers with its reply; a failure answers 500.
    template <class Work>
    void OnStoreThread(HttpRequest request, const HttpsEngine::Respond& respond, Work work);

    const ServerOptions& options;
    Store& store;
    LiveCatalog& catalog;
    const MediaLibrary& media;
    ConsoleSessions consoleSessions;
    // Group viewing: no hub without a broker (the console then says it needs one).
    std::unique_ptr<GroupHub> groupHub;
    GroupConsole groupConsole;
    ConsoleHandlers console;
    std::string publicUrl;
    std::optional<ApiHandlers> handlers;

    HttpsEngine engine;
    // Votes the store has yet to answer: they answer through the engine, so it stays until the last.
    PendingWork votes;
    // Declared after the engine: its threads end, answering what they hold, before the engine goes.
    WorkerPool storeThreads{kStoreThreads};
};

template <class Work>
void ContentServer::Impl::OnStoreThread(HttpRequest request, const HttpsEngine::Respond& respond, Work work) {
    storeThreads.Post([this, request = std::move(request), respond, work] {
        try {
            respond(AsResponse(work(*handlers, request)));
        } catch (const std::exception& failure) {
            ServerLog::Write(request.method + " " + UrlText::Escaped(request.target) + " failed: " + failure.what());
            respond(Refusal(500, request.method + " " + UrlText::Escaped(request.target) +
                                     " failed on the server; its log tells why"));
        }
    });
}

void ContentServer::Impl::Handle(HttpRequest request, const HttpsEngine::Respond& respond) {
    const std::string& path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (get && path == "/") {
        respond(HttpResponse::Text(200, "text/html; charset=utf-8", kHomePage));
    } else if (ConsoleHandlers::Serves(path)) {
        // Off the connection threads: a sign-in checks a slow password hash.
        OnStoreThread(std::move(request), respond,
                      [this](const ApiHandlers&, const HttpRequest& call) { return console.Handle(call); });
    } else if (get && path.starts_with(kMediaPrefix)) {
        respond(ServeMedia(request));
    } else if (post && path == "/api") {
        OnStoreThread(std::move(request), respond, [](const ApiHandlers& api, const HttpRequest& posted) {
            return api.RegisterDevice(ToApiRequest(posted));
        });
    } else if (post && path == "/contents/api") {
        OnStoreThread(std::move(request), respond, [](const ApiHandlers& api, const HttpRequest& posted) {
            return api.ListContents(ToApiRequest(posted));
        });
    } else if (const auto device = DeviceIn(path, "/ratings"); get && device) {
        OnStoreThread(std::move(request), respond,
                      [id = *device](const ApiHandlers& api, const HttpRequest&) { return api.DeviceRatings(id); });
    } else if (const auto voter = DeviceIn(path, "/rate"); post && voter) {
        // Checked on the connection's thread, since nothing in it waits (the store's writer looks
        // the device up as it writes), and answered by the writer after the commit.
        handlers->Rate(*voter, ToApiRequest(request), PendingAnswer{votes.Ticket(), respond});
    } else if (const auto viewer = DeviceIn(path, "/viewing"); post && viewer) {
        OnStoreThread(std::move(request), respond, [id = *viewer](const ApiHandlers& api, const HttpRequest& posted) {
            return api.RecordViewing(id, ToApiRequest(posted));
        });
    } else if (const std::string allowed = AllowedMethods(path); !allowed.empty()) {
        HttpResponse refusal = Refusal(
            405, request.method + " is not allowed on " + UrlText::Escaped(request.path) + " (only " + allowed + ")");
        refusal.headers.emplace_back("Allow", allowed);
        respond(std::move(refusal));
    } else {
        respond(Refusal(404, "no such address: " + request.method + " " + UrlText::Escaped(request.path)));
    }
}

HttpResponse ContentServer::Impl::ServeMedia(const HttpRequest& request) const {
    const std::string relative = request.path.substr(kMediaPrefix.size());
    if (!MediaLibrary::IsPlainPath(relative)) {
        return Refusal(400, "media path \"" + UrlText::Escaped(relative) +
                                "\" is not allowed: use a plain path below /media/ without \".\" or \"..\"");
    }
    std::shared_ptr<const OpenFile> file = media.Open(relative);
    if (!file) {
        return Refusal(404, "no media file " + relative);
    }
    const std::string type = MediaLibrary::ContentType(file->Path());
    return MediaAnswer::For(request, std::move(file), type);
}

ContentServer::ContentServer(const ServerOptions& options, Store& store, LiveCatalog& catalog,
                             const MediaLibrary& media)
    : m_impl(std::make_unique<Impl>(options, store, catalog, media)) {}

ContentServer::~ContentServer() = default;

int ContentServer::Bind() {
    const ListenAddress address = ListenAddress::Parse(m_impl->options.listen);
    int port = 0;
    try {
        port = m_impl->engine.Bind(address.host, address.port);
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot listen on " + m_impl->options.listen + " (" + failure.what() +
                                 "; address in use, or not an address of this machine?)");
    }
    m_impl->publicUrl = m_impl->options.PublicUrl(port);
    m_impl->handlers.emplace(m_impl->store, m_impl->catalog, m_impl->publicUrl);
    if (GroupHub* hub = m_impl->groupHub.get()) {
        m_impl->handlers->onRegistered = [hub](const std::string& deviceId, const std::string& name) {
            hub->Registered(deviceId, name);
        };
    }
    return port;
}

const std::string& ContentServer::PublicUrl() const { return m_impl->publicUrl; }

void ContentServer::Run() { m_impl->engine.Run(); }

void ContentServer::Stop() { m_impl->engine.Stop(); }

}  // namespace QuenbyServer
