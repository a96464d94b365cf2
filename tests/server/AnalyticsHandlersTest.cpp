// The console's audience calls: only for a signed-in operator, most played first with the votes
// beside the plays, a film's figures for a range of its seconds, its heatmap drawn where viewers
// looked, and no device ever named.

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <array>

#include <nlohmann/json.hpp>

#include "core/HeatmapPicture.h"
#include "support/server/ConsoleFixture.h"

using namespace QuenbyServer;

namespace {

class AnalyticsHandlersTest : public ConsoleFixture {
protected:
    void SetUp() override {
        m_cookie = SignedIn().first;
        ASSERT_FALSE(m_cookie.empty());
        // Content 3 (360°): two plays, one to the end looking left, one left halfway looking right;
        // content 1 (flat): one play. A vote for content 1.
        m_device = m_store->RegisterDevice("imei-secret-7", "Headset");
        m_store->RecordViewing(
            m_device, {Session('a', 3, -90, 10000, ViewingEnd::Ended, 40),
                       Session('b', 3, 90, 5000, ViewingEnd::Left, 20), Session('c', 1, 0, 3000, ViewingEnd::Left, 0)});
        m_store->CastVote(m_device, 1, 5);
    }

    // A session of `count` samples at `yaw`, a quarter of a second apart from the film's start.
    static ViewingReport Session(char id, int content, double yaw, std::int64_t watchedMs, ViewingEnd end, int count) {
        ViewingReport report{std::string(32, id), content, 1767000000, watchedMs, 10000, end, 0, {}};
        for (int i = 0; i < count; ++i) report.samples.push_back({i * 0.25, yaw, 0});
        return report;
    }

    HttpRequest Get(const std::string& target) {
        Headers headers{{"Content-Type", "application/json"}};
        if (!m_cookie.empty()) headers.emplace_back("Cookie", m_cookie);
        return Request("GET", target, std::move(headers));
    }
    int Status(const std::string& target) { return m_console.Handle(Get(target)).status; }

    std::string m_cookie;
    int m_device = 0;
};

TEST_F(AnalyticsHandlersTest, TheMostPlayedComeFirstWithTheirVotesAndNoDevice) {
    const HttpResponse answer = m_console.Handle(Get("/console/api/analytics"));
    ASSERT_EQ(answer.status, 200) << *answer.body;
    const auto contents = BodyOf(answer)["data"]["contents"];
    ASSERT_GE(contents.size(), 2u);
    EXPECT_EQ(contents[0]["id"], 3);
    EXPECT_EQ(contents[0]["plays"], 2);
    EXPECT_DOUBLE_EQ(contents[0]["watched_seconds"].get<double>(), 15.0);
    EXPECT_EQ(contents[1]["id"], 1);
    EXPECT_EQ(contents[1]["plays"], 1);
    EXPECT_EQ(contents[1]["votes"]["total"], 1);
    EXPECT_EQ(answer.body->find("imei-secret-7"), std::string::npos);
    EXPECT_EQ(answer.body->find("device"), std::string::npos);
}

TEST_F(AnalyticsHandlersTest, AFilmsFiguresFollowTheChosenRange) {
    const auto whole = BodyOf(m_console.Handle(Get("/console/api/analytics/film?id=3")))["data"];
    EXPECT_EQ(whole["plays"], 2);
    EXPECT_DOUBLE_EQ(whole["mean_watched_share"].get<double>(), 0.75);
    EXPECT_EQ(whole["completion"], nlohmann::json::parse("[1,1,1,1,1,1,0.5,0.5,0.5,0.5,0.5]"));
    const auto cells = whole["heat"]["cells"];
    EXPECT_EQ(cells[HeatGrid::CellOf(-90, 0)], 40);
    EXPECT_EQ(cells[HeatGrid::CellOf(90, 0)], 20);
    // Seconds 5 to 10: only the play to the end still looked, to the left.
    const auto late = BodyOf(m_console.Handle(Get("/console/api/analytics/film?id=3&from=5&to=10")))["data"];
    EXPECT_EQ(late["heat"]["cells"][HeatGrid::CellOf(-90, 0)], 20);
    EXPECT_EQ(late["heat"]["cells"][HeatGrid::CellOf(90, 0)], 0);
    EXPECT_EQ(late["plays"], 2);
}

TEST_F(AnalyticsHandlersTest, TheHeatmapIsRedWhereViewersLooked) {
    const HttpResponse picture = m_console.Handle(Get("/console/api/analytics/heatmap.png?id=3"));
    ASSERT_EQ(picture.status, 200);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(picture.body->data()),
                              static_cast<int>(picture.body->size()), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a PNG";
    ASSERT_EQ(width, HeatmapPicture::kWidth);
    ASSERT_EQ(height, HeatmapPicture::kHeight);
    // The pixel at the middle of the cell of (yaw, pitch).
    auto at = [&](double yaw, double pitch) {
        const int cell = HeatGrid::CellOf(yaw, pitch);
        const int x = (cell % HeatGrid::kColumns) * width / HeatGrid::kColumns + width / HeatGrid::kColumns / 2;
        const int y = (cell / HeatGrid::kColumns) * height / HeatGrid::kRows + height / HeatGrid::kRows / 2;
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The test film is no film, so the heat lies over a dark ground: reddest where most looked
    // (left), less red where fewer did (right), the ground itself where nobody did (ahead, up).
    const auto left = at(-90, 0), right = at(90, 0), ahead = at(0, 0), up = at(0, 60);
    EXPECT_GT(left[0], 200) << "no red where viewers looked most";
    EXPECT_LT(right[0], left[0]) << "the lesser look is as red";
    EXPECT_NE(right, ahead) << "no heat where viewers looked less";
    EXPECT_EQ(ahead, up);
    stbi_image_free(pixels);
}

TEST_F(AnalyticsHandlersTest, RefusesWhatItCannotAnswer) {
    const struct {
        const char* what;
        std::string target;
        int status;
    } cases[] = {
        {"no id", "/console/api/analytics/film", 404},
        {"id not a number", "/console/api/analytics/film?id=3%3B", 400},
        {"unknown id", "/console/api/analytics/film?id=999", 404},
        {"range ends before it starts", "/console/api/analytics/film?id=3&from=8&to=8", 400},
        {"negative seconds", "/console/api/analytics/heatmap.png?id=3&from=-1", 400},
        {"beyond a day", "/console/api/analytics/film?id=3&to=86401", 400},
        {"unknown call", "/console/api/analytics/devices", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(Status(c.target), c.status) << c.what;
    m_cookie.clear();
    for (const char* target :
         {"/console/api/analytics", "/console/api/analytics/film?id=3", "/console/api/analytics/heatmap.png?id=3"})
        EXPECT_EQ(Status(target), 401) << "signed out: " << target;
}

}  // namespace
