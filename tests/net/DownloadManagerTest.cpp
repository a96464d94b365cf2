// The download queue: one transfer at a time, completions in request order, the next transfer
// starting as the last one lands, the cursor rule, the abort rules, and transfers to disk that
// leave no partial file.

#include <gtest/gtest.h>

#include <fstream>

#include "net/LocalCache.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Texture2D.h"
#include "support/EntityFixture.h"
#include "support/NetFixture.h"
#include "support/TestImages.h"

namespace Quenby::Testing {
namespace {

// Stands in for the application controller: the queue's step first thing in every frame.
class QueueDriver : public Platform::Component {
protected:
    void Update() override { DownloadManager::Update(); }
};

class DownloadManagerTest : public NetSystemFixture {
protected:
    void SetUp() override {
        NetSystemFixture::SetUp();
        Add<QueueDriver>("Driver");
        for (int i = 0; i < 4; ++i)
            server->Route("/t" + std::to_string(i) + ".png", LoopbackReply::Bytes(MakePng(4, 2), "image/png"));
        RunFrames(1);
    }

    // Queues a thumbnail whose completion is recorded with the frame it came in.
    void Thumbnail(const std::string& url) {
        DownloadManager::DownloadTexture(
            url,
            [this](const Platform::WebRequest& request, const std::string& u) {
                int running = 0;
                for (std::size_t i = 0; i < ItemCount(); ++i) running += Item(i).state == DownloadState::Downloading;
                done.push_back({u, request.Error(), request.Image() != nullptr, engine.FrameCount(), running});
            },
            nullptr);
    }
    DownloadData& Item(std::size_t i) const {
        return *DownloadManager::m_downloaderObj.Get()->Child(i).GetComponent<DownloadData>();
    }
    std::size_t ItemCount() const {
        auto* holder = DownloadManager::m_downloaderObj.Get();
        return holder ? holder->ChildCount() : 0;
    }
    // Runs one frame and notes, per item, the first frame it was seen Downloading.
    void Frame() {
        engine.RunFrame(1.0f / 60);
        for (std::size_t i = 0; i < ItemCount(); ++i) {
            if (started.size() <= i) started.push_back(0);
            if (!started[i] && Item(i).state != DownloadState::Queued) started[i] = engine.FrameCount();
        }
        cursor.push_back(DownloadManager::m_currentDownloadInd);
    }
    bool FramesUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
        }
        return true;
    }

    struct Done {
        std::string url;
        std::string error;
        bool image;
        std::uint64_t frame;
        int othersRunning;  // items Downloading while the receiver ran
    };
    std::vector<Done> done;
    std::vector<std::uint64_t> started;
    std::vector<std::int32_t> cursor;
};

TEST_F(DownloadManagerTest, ThumbnailsCompleteOneAtATimeInRequestOrder) {
    for (int i = 0; i < 3; ++i) Thumbnail(server->Url("/t" + std::to_string(i) + ".png"));
    EXPECT_EQ(DownloadManager::m_downloaderObj.Get()->Name(), "Downloader");
    EXPECT_EQ(DownloadManager::m_downloaderObj.Get()->Child(0).Name(), "Download Texture");
    EXPECT_EQ(Item(0).state, DownloadState::Queued) << "nothing starts at the request";
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 3; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(done[i].url, server->Url("/t" + std::to_string(i) + ".png"));
        EXPECT_EQ(done[i].error, "");
        EXPECT_TRUE(done[i].image);
        EXPECT_EQ(Item(i).state, DownloadState::Done);
    }
    // The next item starts as the one before lands, in the same frame, and never earlier.
    for (int i = 1; i < 3; ++i) EXPECT_EQ(started[i], done[i - 1].frame) << "item " << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(done[i].othersRunning, 0) << "item " << i;
    EXPECT_EQ(server->ConnectionCount(), 1u);
}

TEST_F(DownloadManagerTest, ARequestAfterTheLastDoneItemStartsAtTheNextStep) {
    Thumbnail(server->Url("/t0.png"));
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 1; }));
    RunFrames(3);
    EXPECT_EQ(DownloadManager::m_currentDownloadInd, 0) << "the cursor rests on the last item";
    Thumbnail(server->Url("/t1.png"));
    EXPECT_EQ(Item(1).state, DownloadState::Queued) << "nothing starts at the request";
    Frame();
    EXPECT_EQ(DownloadManager::m_currentDownloadInd, 1);
    EXPECT_NE(Item(1).state, DownloadState::Queued);
}

TEST_F(DownloadManagerTest, AbortingTexturesLeavesVideosAndTheCursor) {
    server->Route("/held.png", LoopbackReply::Bytes(MakePng(2, 2), "image/png").Held());
    server->Route("/film.mp4", LoopbackReply::Bytes("video", "video/mp4"));
    Thumbnail(server->Url("/held.png"));
    std::vector<std::string> videos;
    DownloadManager::DownloadAndSaveLocal(
        DownloadType::Video, server->Url("/film.mp4"), Cache("film.mp4"),
        [&](const Platform::WebDownloadCompletion&, const std::string& p) { videos.push_back(p); }, nullptr);
    Thumbnail(server->Url("/t1.png"));
    EXPECT_EQ(DownloadManager::m_downloaderObj.Get()->Child(1).Name(), "Download Video");
    ASSERT_TRUE(FramesUntil([&] { return Item(0).state == DownloadState::Downloading; }));
    ASSERT_TRUE(server->WaitForRequests(1));
    DownloadManager::AbortAllDownloadsofType(DownloadType::Texture);
    EXPECT_EQ(Item(0).state, DownloadState::Done);
    EXPECT_EQ(Item(1).state, DownloadState::Queued);
    EXPECT_EQ(Item(2).state, DownloadState::Done);
    EXPECT_EQ(DownloadManager::m_currentDownloadInd, 0);
    // The aborted image transfer still reports, with an error text, on its task's next run.
    Frame();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].error.empty());
    ASSERT_TRUE(FramesUntil([&] { return videos.size() == 1; }));
    EXPECT_TRUE(std::filesystem::exists(Cache("film.mp4")));
    EXPECT_EQ(done.size(), 1u) << "the aborted second thumbnail never starts";
    server->Release();
}

TEST_F(DownloadManagerTest, AbortingAllRewindsTheCursorWhichPassesTheAbortedItemsInOneStep) {
    server->Route("/held.png", LoopbackReply::Bytes(MakePng(2, 2), "image/png").Held());
    Thumbnail(server->Url("/t0.png"));
    Thumbnail(server->Url("/held.png"));
    Thumbnail(server->Url("/t2.png"));
    ASSERT_TRUE(FramesUntil([&] { return ItemCount() == 3 && Item(1).state == DownloadState::Downloading; }));
    DownloadManager::AbortAllDownloadsofType(DownloadType::All);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Item(i).state, DownloadState::Done);
    EXPECT_EQ(DownloadManager::m_currentDownloadInd, 0);
    Thumbnail(server->Url("/t3.png"));
    cursor.clear();
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(cursor, (std::vector<std::int32_t>{3, 3}));
    EXPECT_EQ(started[3], engine.FrameCount() - 1) << "started by the first step";
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 3; }));
    EXPECT_EQ(done.back().url, server->Url("/t3.png"));
    server->Release();
}

TEST_F(DownloadManagerTest, AbortsOnAnEmptyOrAbsentQueueDoNothing) {
    DownloadManager::AbortAllDownloadsofType(DownloadType::All);
    DownloadManager::AbortDownload("https://x/y.png");
    DownloadManager::Update();
    EXPECT_FALSE(DownloadManager::m_downloaderObj);
    EXPECT_EQ(DownloadManager::m_currentDownloadInd, 0);
}

TEST_F(DownloadManagerTest, AbortDownloadMarksEveryItemOfThatAddress) {
    server->Route("/held.png", LoopbackReply::Bytes(MakePng(2, 2), "image/png").Held());
    Thumbnail(server->Url("/held.png"));
    Thumbnail(server->Url("/t1.png"));
    Thumbnail(server->Url("/held.png"));
    ASSERT_TRUE(FramesUntil([&] { return Item(0).state == DownloadState::Downloading; }));
    DownloadManager::AbortDownload(server->Url("/held.png"));
    EXPECT_EQ(Item(0).state, DownloadState::Done);
    EXPECT_EQ(Item(1).state, DownloadState::Queued);
    EXPECT_EQ(Item(2).state, DownloadState::Done);
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 2; }));
    EXPECT_FALSE(done[0].error.empty());
    EXPECT_EQ(done[1].url, server->Url("/t1.png"));
    server->Release();
}

TEST_F(DownloadManagerTest, ACancelledOrFailedVideoLeavesNoFileAtItsPath) {
    server->Route("/stall.mp4", LoopbackReply::Bytes(std::string(100000, 'v'), "video/mp4").StallMidBody());
    server->Route("/missing.mp4", LoopbackReply::Status(404));
    server->Route("/reset.mp4", LoopbackReply::Bytes(std::string(100000, 'v'), "video/mp4").ResetMidBody());
    struct Completion {
        bool failed;
        bool cancelled;
        std::string path;
    };
    std::vector<Completion> videos;
    std::vector<float> progress;
    auto queue = [&](const std::string& path, const std::string& name) {
        std::ofstream(Cache(name)) << "an older copy";
        DownloadManager::DownloadAndSaveLocal(
            DownloadType::Video, server->Url(path), Cache(name),
            [&](const Platform::WebDownloadCompletion& record, const std::string& p) {
                videos.push_back({!record.error, record.cancelled, p});
            },
            [&](float p) { progress.push_back(p); });
    };
    queue("/stall.mp4", "a.mp4");
    queue("/missing.mp4", "b.mp4");
    queue("/reset.mp4", "c.mp4");
    ASSERT_TRUE(FramesUntil([&] { return !progress.empty() && progress.back() >= 0.5f; }));
    EXPECT_FLOAT_EQ(progress.back(), 0.5f);
    DownloadManager::AbortAllDownloadsofType(DownloadType::Video);
    DownloadManager::m_currentDownloadInd = 0;
    ASSERT_TRUE(FramesUntil([&] { return videos.size() == 1; }));
    EXPECT_TRUE(videos[0].cancelled);
    EXPECT_EQ(videos[0].path, Cache("a.mp4"));
    // The other two, requested again, fail on their own.
    queue("/missing.mp4", "b.mp4");
    queue("/reset.mp4", "c.mp4");
    ASSERT_TRUE(FramesUntil([&] { return videos.size() == 3; }));
    EXPECT_TRUE(videos[1].failed && !videos[1].cancelled);
    EXPECT_TRUE(videos[2].failed && !videos[2].cancelled);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        EXPECT_FALSE(std::filesystem::exists(Cache(name))) << name;
        EXPECT_FALSE(std::filesystem::exists(Cache(std::string(name) + ".part"))) << name;
    }
    server->Release();
}

TEST_F(DownloadManagerTest, ProgressOfATransferToDiskNeedsAnAnnouncedTotal) {
    Platform::SceneObject& object = scene->CreateRoot("Item");
    DownloadData& item = object.AddComponent<DownloadData>();
    std::vector<float> progress;
    item.Callback_OnProgress = [&](float p) { progress.push_back(p); };
    Platform::WebClient client;
    item.Callback_ContentDownloadProgress(client, {500, 0});
    item.Callback_ContentDownloadProgress(client, {250, 1000});
    EXPECT_EQ(progress, std::vector<float>{0.25f});
    // A receiver that fails is logged, and nothing escapes.
    item.Callback_OnProgress = [](float) { throw std::runtime_error("progress bar gone"); };
    auto lines = LogLinesOf([&] { item.Callback_ContentDownloadProgress(client, {1, 2}); });
    EXPECT_EQ(lines.at(0), "progress bar gone");
}

TEST_F(DownloadManagerTest, AFailingProgressReceiverOfAnInMemoryTransferDoesNotHoldTheQueue) {
    std::vector<std::string> errors;
    bool finished = false;
    auto lines = LogLinesOf([&] {
        DownloadManager::Download(
            DownloadType::Texture, server->Url("/t0.png"),
            [&](const Platform::WebRequest& request, const std::string&) { errors.push_back(request.Error()); },
            [](float) { throw std::runtime_error("progress bar gone"); });
        Thumbnail(server->Url("/t1.png"));
        finished = FramesUntil([&] { return done.size() == 1; });
    });
    ASSERT_TRUE(finished) << "the queue is held";
    EXPECT_EQ(errors, std::vector<std::string>{""});
    EXPECT_EQ(done[0].error, "");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "progress bar gone"), lines.end());
}

TEST_F(DownloadManagerTest, ItemsThatCannotStartEndDoneWithAFailure) {
    std::vector<std::string> failures;
    DownloadManager::DownloadAndSaveLocal(
        DownloadType::Video, "::not an address::", Cache("x.mp4"),
        [&](const Platform::WebDownloadCompletion& record, const std::string&) {
            failures.push_back(record.error.message);
        },
        nullptr);
    DownloadManager::Download(
        DownloadType::All, server->Url("/t0.png"),
        [&](const Platform::WebRequest& request, const std::string&) { failures.push_back(request.Error()); }, nullptr);
    DownloadManager::DownloadTexture(
        "file:///etc/hostname",
        [&](const Platform::WebRequest& request, const std::string&) { failures.push_back(request.Error()); }, nullptr);
    Thumbnail(server->Url("/t1.png"));
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 1; }));
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("::not an address::"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("type All"), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find("outside the local cache"), std::string::npos) << failures[2];
    EXPECT_EQ(done[0].error, "");
}

TEST_F(DownloadManagerTest, ThumbnailsOfTheCacheLoadThroughTheirLocalFileUrl) {
    std::ofstream(Cache("a b_1_.png"), std::ios::binary) << MakePng(4, 2);
    Thumbnail(LocalCache::LocalFileUrl(Cache("a b_1_.png")));
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 1; }));
    EXPECT_EQ(done[0].error, "");
    EXPECT_TRUE(done[0].image);
}

TEST_F(DownloadManagerTest, TheQueueEndsWithItsSceneAndStartsAfreshInTheNext) {
    server->Route("/held.png", LoopbackReply::Bytes(MakePng(2, 2), "image/png").Held());
    Thumbnail(server->Url("/t0.png"));
    Thumbnail(server->Url("/held.png"));
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 1 && DownloadManager::m_currentDownloadInd == 1; }));
    engine.RegisterScene("Next", [](Platform::Scene& s) { s.CreateRoot("Driver").AddComponent<QueueDriver>(); });
    engine.LoadScene("Next");
    RunFrames(2);
    EXPECT_FALSE(DownloadManager::m_downloaderObj);
    EXPECT_EQ(DownloadManager::m_currentDownloadInd, 0);
    Thumbnail(server->Url("/t2.png"));
    EXPECT_EQ(&DownloadManager::m_downloaderObj.Get()->GetScene(), engine.GetScene("Next"));
    ASSERT_TRUE(PumpUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done[1].url, server->Url("/t2.png"));
    server->Release();
}

}  // namespace
}  // namespace Quenby::Testing
