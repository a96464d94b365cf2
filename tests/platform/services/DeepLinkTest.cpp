#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/services/DeepLinkListener.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

using Testing::FreshTempDir;

TEST(DeepLinkParseTest, AddressQueryAndDecodedParameters) {
    auto link = DeepLink::Parse("quenby://content?id=12&title=Verona%20mare+sera&flag");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url, "quenby://content?id=12&title=Verona%20mare+sera&flag");
    EXPECT_EQ(link->rawQuery, "id=12&title=Verona%20mare+sera&flag");
    EXPECT_EQ(link->parameters.at("id"), "12");
    EXPECT_EQ(link->parameters.at("title"), "Verona mare sera");
    EXPECT_EQ(link->parameters.at("flag"), "");
    EXPECT_TRUE(DeepLink::Parse("quenby://home")->parameters.empty());
}

// The query ends where the fragment begins; an escaped "#" stays part of a value.
TEST(DeepLinkParseTest, TheFragmentIsNoPartOfTheQuery) {
    struct Case {
        const char* url;
        const char* rawQuery;
        std::map<std::string, std::string> parameters;
    };
    const Case cases[] = {
        {"quenby://content?id=3#top", "id=3", {{"id", "3"}}},
        {"quenby://content?id=3&t=a%23b#", "id=3&t=a%23b", {{"id", "3"}, {"t", "a#b"}}},
    };
    for (const Case& c : cases) {
        auto link = DeepLink::Parse(c.url);
        ASSERT_TRUE(link) << c.url;
        EXPECT_EQ(link->rawQuery, c.rawQuery) << c.url;
        EXPECT_EQ(link->parameters, c.parameters) << c.url;
    }
}

TEST(DeepLinkParseTest, LinksThatAreNotTheApplicationsAreRefused) {
    const std::string refused[] = {"https://example.org/?id=1", "quenby:/content", "quenby://a\nb",
                                   "quenby://" + std::string(DeepLink::kMaxLength, 'x')};
    for (const auto& url : refused) EXPECT_FALSE(DeepLink::Parse(url)) << url;
}

TEST(DeepLinkListenerTest, ASecondProcessHandsItsLinkToTheListener) {
    auto dir = FreshTempDir("deeplink");
    auto socket = dir / "quenby.sock";
    DeepLinkListener listener;
    ASSERT_TRUE(listener.Listen(socket));
    std::vector<std::string> received;
    listener.Activate("quenby://content?id=1");
    listener.Poll();  // no receiver yet: the link waits
    auto subscription = listener.Subscribe([&](const DeepLink& link) { received.push_back(link.parameters.at("id")); });
    // The second process waits for the answer while the player goes on with its frames.
    std::atomic<int> forwarded = -1;
    std::thread second([&] { forwarded = DeepLinkListener::Forward(socket, "quenby://content?id=12"); });
    while (forwarded < 0) listener.Poll();
    second.join();
    EXPECT_EQ(forwarded, 1);
    listener.Poll();
    EXPECT_EQ(received, (std::vector<std::string>{"1", "12"}));

    // A second listener at the same place stands back while the first one runs.
    DeepLinkListener another;
    EXPECT_FALSE(another.Listen(socket));

    subscription.Cancel();
    listener.Activate("quenby://content?id=13");
    listener.Poll();
    EXPECT_EQ(received.size(), 2u);
    std::filesystem::remove_all(dir);
}

TEST(DeepLinkListenerTest, AReceiverUnsubscribedDuringADeliveryGetsNoMore) {
    DeepLinkListener listener;
    int second = 0;
    DeepLinkListener::Subscription secondSubscription;
    auto first = listener.Subscribe([&](const DeepLink&) { secondSubscription.Cancel(); });
    secondSubscription = listener.Subscribe([&](const DeepLink&) { ++second; });
    listener.Activate("quenby://content?id=1");
    listener.Poll();
    EXPECT_EQ(second, 0);
}

TEST(DeepLinkListenerTest, ASubscriptionHearsLinksWhileItLivesAndMayOutliveTheListener) {
    int heard = 0;
    DeepLinkListener::Subscription outliving;
    {
        DeepLinkListener listener;
        {
            auto scoped = listener.Subscribe([&](const DeepLink&) { ++heard; });
            listener.Activate("quenby://content?id=1");
            listener.Poll();
        }
        listener.Activate("quenby://content?id=2");
        listener.Poll();  // the scoped receiver is gone: the link waits for the next one
        EXPECT_EQ(heard, 1);
        outliving = listener.Subscribe([&](const DeepLink&) { ++heard; });
        listener.Poll();
        EXPECT_EQ(heard, 2);
    }
    outliving.Cancel();  // the listener has gone; nothing to do
}

TEST(DeepLinkListenerTest, ForwardingWithoutARunningPlayerFails) {
    auto dir = FreshTempDir("deeplink");
    EXPECT_FALSE(DeepLinkListener::Forward(dir / "nobody.sock", "quenby://content?id=1"));
    std::filesystem::remove_all(dir);
}

TEST(DeepLinkListenerTest, TheSocketLivesInAnAbsoluteRuntimeFolderOnly) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    const std::filesystem::path fallback = "/tmp/quenby-" + std::to_string(::getuid()) + ".sock";
    struct Case {
        const char* runtime;
        std::filesystem::path socket;
    };
    for (const Case& c : {Case{"/run/user/7", "/run/user/7/quenby.sock"}, Case{"run", fallback}, Case{"", fallback}}) {
        ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        EXPECT_EQ(DeepLinkListener::DefaultSocketPath(), c.socket) << c.runtime;
    }
    saved ? ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(XRDeviceTest, ALoadTakesEffectAtTheNextFrame) {
    XRDevice xr;
    xr.LoadDeviceByName("Cardboard");
    EXPECT_EQ(xr.LoadedDeviceName(), "None");
    xr.BeginFrame();
    EXPECT_EQ(xr.LoadedDeviceName(), "Cardboard");
    xr.SetEnabled(true);
    EXPECT_TRUE(xr.Enabled());
    xr.LoadDeviceByName("None");
    xr.BeginFrame();
    EXPECT_FALSE(xr.Enabled());
    xr.SetEnabled(true);
    EXPECT_FALSE(xr.Enabled());  // nothing to enable
    xr.LoadDeviceByName("Daydream");
    xr.BeginFrame();
    EXPECT_EQ(xr.LoadedDeviceName(), "None");
}

TEST(XRDeviceTest, RecenterMakesTheCurrentHeadingStraightAhead) {
    XRDevice xr;
    Quat head = Quat::Euler(-20, 75, 0);
    xr.Recenter(head);
    Vec3 f = xr.Recentered(head) * Vec3::Forward();
    EXPECT_NEAR(f.x, 0, 1e-4f);
    EXPECT_GT(f.z, 0);
    EXPECT_NEAR(f.y, std::sin(20 * kDeg2Rad), 1e-4f);  // pitch is kept
}

}  // namespace
}  // namespace Quenby::Platform
