#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "support/ContentItemFixture.h"
#include "support/EntityFixture.h"

namespace Quenby {
namespace {

using nlohmann::ordered_json;

// A PNG of `width` x `height`, bottom half red, top half blue.
std::string Png(int width, int height) {
    Platform::Texture2D picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             y < height / 2 ? Platform::Color32{255, 0, 0, 255} : Platform::Color32{0, 0, 255, 255});
    auto bytes = picture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// The head of a PNG that declares `width` x `height` pixels (a decoder reads no further before
// it sizes its buffer).
std::string PngHead(std::uint32_t width, std::uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
    bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // RGBA, 8 bits; checksum
    return bytes + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

// Platform records whose thumbnails the loopback server serves.
class ThumbnailTest : public Testing::ContentItemFixture {
protected:
    void SetUp() override {
        ContentItemFixture::SetUp();
        GeneralData::useZephrin = true;
        GeneralData::isOnline = true;
    }
    ordered_json Record(const std::string& thumbnailPath) const {
        return {{"id", 1},
                {"name", "Film"},
                {"data", "https://cdn.example/v/film.mp4"},
                {"thumbnail", {{"sizes", {{"medium", server->Url(thumbnailPath)}}}}},
                {"tags", ordered_json::array()},
                {"ratings", {{"total", 0}, {"mean", 0}, {"details", ordered_json::object()}}}};
    }
};

TEST_F(ThumbnailTest, ImageElementsShowTheThumbnailFittedIntoSixteenByNine) {
    struct Case {
        int width, height;
        Platform::Vec3 scale;
    } cases[] = {
        {200, 100, {1, 0.5f, 1}},                 // wider than 16:9
        {100, 100, {0.5625f, 0.5625f, 0.5625f}},  // square
        {192, 108, {1, 0.5625f, 0.5625f}},        // exactly 16:9 takes the second branch
    };
    std::vector<ContentSelector*> items;
    for (const auto& c : cases) {
        std::string path = "/t/" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        server->Route(path, Testing::LoopbackReply::Bytes(Png(c.width, c.height), "image/png"));
        items.push_back(&MakeItem());
        items.back()->Create(Record(path), "Content " + std::to_string(items.size()), CategoryType::None, false);
    }
    ASSERT_TRUE(PumpUntil([] { return AllDone(); }));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ContentSelector& item = *items[i];
        SCOPED_TRACE(item.Object().Name());
        Platform::Image* thumb = item.m_thumb.Get();
        ASSERT_NE(thumb->texture, nullptr);
        EXPECT_EQ(thumb->texture->Width(), cases[i].width);
        EXPECT_EQ(thumb->texture->GetPixel(0, 0), (Platform::Color32{255, 0, 0, 255}));  // rows kept the right way up
        EXPECT_EQ(thumb->color, Platform::Color::White());
        Platform::Vec3 scale = thumb->GetTransform().LocalScale();
        EXPECT_NEAR(scale.x, cases[i].scale.x, 1e-5f);
        EXPECT_NEAR(scale.y, cases[i].scale.y, 1e-5f);
        EXPECT_NEAR(scale.z, cases[i].scale.z, 1e-5f);
        EXPECT_FALSE(item.m_thumbDefault->ActiveSelf());
        EXPECT_FALSE(item.m_loading->ActiveSelf());
        EXPECT_TRUE(thumb->Object().ActiveSelf());
    }
    EXPECT_EQ(server->Requests().size(), 3u);
    EXPECT_EQ(server->Requests()[0].path, "/t/200x100.png");  // in build order
    EXPECT_EQ(server->Requests()[2].path, "/t/192x108.png");
}

TEST_F(ThumbnailTest, MaterialsGetAMipMappedCopy) {
    server->Route("/t/cover.png", Testing::LoopbackReply::Bytes(Png(8, 4), "image/png"));
    ContentSelector& item = MakeItem();
    auto material = std::make_shared<Platform::Material>();
    item.m_thumbMaterial = material;
    item.Create(Record("/t/cover.png"), "", CategoryType::Live, false);
    ASSERT_TRUE(PumpUntil([&] { return material->mainTexture != nullptr; }));
    const Platform::Texture2D& copy = *material->mainTexture;
    EXPECT_EQ(copy.Width(), 8);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_EQ(copy.MipCount(), 4);
    EXPECT_EQ(copy.GetPixel(0, 0), (Platform::Color32{255, 0, 0, 255}));
    EXPECT_EQ(copy.GetPixel(0, 3), (Platform::Color32{0, 0, 255, 255}));
    EXPECT_EQ(item.m_thumb->texture, nullptr);  // the material takes precedence
    EXPECT_TRUE(item.m_thumbDefault->ActiveSelf());
}

TEST_F(ThumbnailTest, AFailedDownloadLeavesThePlaceholder) {
    server->Route("/t/broken.png", Testing::LoopbackReply::Bytes("not a picture", "image/png"));
    ContentSelector& missing = MakeItem("Missing");
    missing.Create(Record("/t/none.png"), "A", CategoryType::None, false);  // 404
    ContentSelector& broken = MakeItem("Broken");
    broken.Create(Record("/t/broken.png"), "B", CategoryType::None, false);
    ASSERT_TRUE(PumpUntil([] { return AllDone(); }));
    for (ContentSelector* item : {&missing, &broken}) {
        EXPECT_EQ(item->m_thumb->texture, nullptr) << item->Object().Name();
        EXPECT_TRUE(item->m_thumbDefault->ActiveSelf()) << item->Object().Name();
        EXPECT_FALSE(item->m_thumb->Object().ActiveSelf()) << item->Object().Name();
    }
}

TEST_F(ThumbnailTest, AHugePictureIsRefusedWithALineNamingTheAddressAndTheSize) {
    for (auto [width, height] : {std::pair{20000u, 20000u}, std::pair{10000u, 10000u}}) {
        const std::string path = "/t/huge" + std::to_string(width) + ".png";
        server->Route(path, Testing::LoopbackReply::Bytes(PngHead(width, height), "image/png"));
        ContentSelector& item = MakeItem("Huge");
        const std::vector<std::string> lines = Testing::LogLinesOf([&] {
            item.Create(Record(path), "A", CategoryType::None, false);
            ASSERT_TRUE(PumpUntil([] { return AllDone(); }));
        });
        const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find("the thumbnail of \"Film\" is refused") != std::string::npos &&
                                           line.find(server->Url(path)) != std::string::npos &&
                                           line.find(size) != std::string::npos;
                                }))
            << size << "\n"
            << ::testing::PrintToString(lines);
        EXPECT_EQ(item.m_thumb->texture, nullptr);
        EXPECT_TRUE(item.m_thumbDefault->ActiveSelf());
    }
}

TEST_F(ThumbnailTest, AnItemGoneBeforeItsThumbnailArrivesIsNotCalled) {
    server->Route("/t/late.png", Testing::LoopbackReply::Bytes(Png(4, 4), "image/png").Held());
    ContentSelector& item = MakeItem();
    item.Create(Record("/t/late.png"), "A", CategoryType::None, false);
    ASSERT_TRUE(PumpUntil([&] { return server->Requests().size() == 1; }));
    item.Object().Destroy();
    RunFrames(1);
    server->Release();
    EXPECT_TRUE(PumpUntil([] { return AllDone(); }));
}

// Items of one thumbnail address share one download and one picture, an item of another address
// gets its own, and an item made while the picture is shown gets it at once, without asking.
TEST_F(ThumbnailTest, ItemsOfOneAddressShareOneDownloadAndOnePicture) {
    server->Route("/t/a.png", Testing::LoopbackReply::Bytes(Png(8, 4), "image/png"));
    server->Route("/t/b.png", Testing::LoopbackReply::Bytes(Png(6, 6), "image/png"));
    struct Case {
        const char* path;
        int width;
    } cases[] = {{"/t/a.png", 8}, {"/t/b.png", 6}, {"/t/a.png", 8}};
    std::vector<ContentSelector*> items;
    for (const Case& c : cases) {
        items.push_back(&MakeItem());
        items.back()->Create(Record(c.path), "Content " + std::to_string(items.size()), CategoryType::None, false);
    }
    ASSERT_TRUE(PumpUntil([] { return AllDone(); }));
    EXPECT_EQ(server->Requests().size(), 2u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->Object().Name());
        ASSERT_NE(items[i]->m_thumb->texture, nullptr);
        EXPECT_EQ(items[i]->m_thumb->texture->Width(), cases[i].width);
        EXPECT_TRUE(items[i]->m_thumb->Object().ActiveSelf());
    }
    EXPECT_EQ(items[0]->m_thumb->texture, items[2]->m_thumb->texture);

    ContentSelector& late = MakeItem("Late");
    late.Create(Record("/t/a.png"), "Content 4", CategoryType::None, false);
    EXPECT_EQ(late.m_thumb->texture, items[0]->m_thumb->texture);
    EXPECT_TRUE(late.m_thumb->Object().ActiveSelf());
    EXPECT_FALSE(late.m_thumbDefault->ActiveSelf());
    EXPECT_EQ(server->Requests().size(), 2u);
}

// A failed answer reaches every item waiting for it; a later item of the address asks again.
TEST_F(ThumbnailTest, AFailedSharedDownloadLeavesEveryPlaceholderAndIsAskedAgain) {
    std::vector<ContentSelector*> items{&MakeItem("A"), &MakeItem("B")};
    for (ContentSelector* item : items) item->Create(Record("/t/later.png"), "A", CategoryType::None, false);
    ASSERT_TRUE(PumpUntil([] { return AllDone(); }));  // 404
    EXPECT_EQ(server->Requests().size(), 1u);
    for (ContentSelector* item : items) {
        EXPECT_EQ(item->m_thumb->texture, nullptr) << item->Object().Name();
        EXPECT_TRUE(item->m_thumbDefault->ActiveSelf()) << item->Object().Name();
    }

    server->Route("/t/later.png", Testing::LoopbackReply::Bytes(Png(4, 4), "image/png"));
    ContentSelector& again = MakeItem("C");
    again.Create(Record("/t/later.png"), "C", CategoryType::None, false);
    ASSERT_TRUE(PumpUntil([] { return AllDone(); }));
    EXPECT_EQ(server->Requests().size(), 2u);
    EXPECT_NE(again.m_thumb->texture, nullptr);
}

}  // namespace
}  // namespace Quenby
