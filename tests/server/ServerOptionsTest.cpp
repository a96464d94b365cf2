#include <gtest/gtest.h>

#include "core/ServerOptions.h"

using namespace QuenbyServer;

namespace {

struct ListenCase {
    const char* text;
    const char* host;
    int port;
    const char* publicUrl;
};

TEST(ServerOptionsTest, ReadsListenAddressesAndDerivesThePublicUrl) {
    const ListenCase cases[] = {
        {"127.0.0.1:8443", "127.0.0.1", 8443, "https://127.0.0.1:8443"},
        {"localhost:443", "localhost", 443, "https://localhost:443"},
        {"0.0.0.0:8443", "0.0.0.0", 8443, "https://localhost:8443"},
        {"[::1]:9000", "::1", 9000, "https://[::1]:9000"},
        {"[::]:9000", "::", 9000, "https://localhost:9000"},
    };
    for (const ListenCase& testCase : cases) {
        const ListenAddress address = ListenAddress::Parse(testCase.text);
        EXPECT_EQ(address.host, testCase.host) << testCase.text;
        EXPECT_EQ(address.port, testCase.port) << testCase.text;
        ServerOptions options;
        options.listen = testCase.text;
        EXPECT_EQ(options.PublicUrl(testCase.port), testCase.publicUrl);
    }
}

TEST(ServerOptionsTest, RefusesMalformedListenAddresses) {
    for (const char* text :
         {"8443", "127.0.0.1", "127.0.0.1:", ":8443", "host:70000", "host:-1", "host:84x3", "::1:80"}) {
        EXPECT_THROW(ListenAddress::Parse(text), std::invalid_argument) << text;
    }
}

TEST(ServerOptionsTest, DefaultsLiveInTheContentFolder) {
    ServerOptions options;
    options.contentDir = "/srv/demo";
    EXPECT_EQ(options.listen, "127.0.0.1:8443");
    EXPECT_EQ(options.CatalogFile(), "/srv/demo/catalog.json");
    EXPECT_EQ(options.MediaDir(), "/srv/demo/media");
    EXPECT_EQ(options.CertFile(), "/srv/demo/tls/server.pem");
    EXPECT_EQ(options.KeyFile(), "/srv/demo/tls/server.key");
    EXPECT_EQ(options.StoreUrl(), "sqlite:/srv/demo/quenby.db");
    EXPECT_EQ(options.PublicUrl(8443), "https://127.0.0.1:8443");

    options.certFile = "/etc/quenby/cert.pem";
    options.keyFile = "/etc/quenby/key.pem";
    options.storeUrl = "postgresql://quenby@db/quenby";
    options.publicUrl = "https://media.example.org/quenby/";
    EXPECT_EQ(options.CertFile(), "/etc/quenby/cert.pem");
    EXPECT_EQ(options.KeyFile(), "/etc/quenby/key.pem");
    EXPECT_EQ(options.StoreUrl(), "postgresql://quenby@db/quenby");
    EXPECT_EQ(options.PublicUrl(8443), "https://media.example.org/quenby");
    EXPECT_NO_THROW(options.Check());
}

TEST(ServerOptionsTest, CheckNamesTheBadSetting) {
    const std::pair<ServerOptions, const char*> cases[] = {
        {ServerOptions{}, "--content"},
        {ServerOptions{.listen = "nowhere", .contentDir = "d"}, "--listen"},
        {ServerOptions{.contentDir = "d", .publicUrl = "ftp://host"}, "--public-url"},
        {ServerOptions{.contentDir = "d", .threads = -1}, "--threads"},
        {ServerOptions{.contentDir = "d", .maxConnections = 0}, "--max-connections"},
        {ServerOptions{.contentDir = "d", .maxPerAddress = 0}, "--max-per-address"},
        {ServerOptions{.contentDir = "d", .headTimeout = 0}, "--head-timeout"},
        {ServerOptions{.contentDir = "d", .sendTimeout = -5}, "--send-timeout"},
    };
    for (const auto& [options, setting] : cases) {
        try {
            options.Check();
            ADD_FAILURE() << "accepted, expected a complaint about " << setting;
        } catch (const std::invalid_argument& failure) {
            EXPECT_TRUE(std::string(failure.what()).starts_with(setting)) << failure.what();
        }
    }
}

}  // namespace
