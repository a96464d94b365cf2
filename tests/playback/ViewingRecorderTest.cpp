// The viewing session of one play as its batches come out of the recorder into the kept outbox:
// what counts as watched, when the samples are taken, how batches are numbered and how a session ends.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "net/ViewingOutbox.h"
#include "playback/ViewingRecorder.h"
#include "support/EngineFixture.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::json;

// Plays from `fromMs` to `toMs` in frames of 20 ms, looking at `yaw`.
void PlayOn(ViewingRecorder& recorder, int fromMs, int toMs, float yaw) {
    for (int ms = fromMs; ms <= toMs; ms += 20) recorder.Played(ms, 20000, yaw, 5);
}

Json KeptIn(const std::filesystem::path& dir) {
    std::ifstream in(dir / ViewingOutbox::kFileName);
    return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

class ViewingRecorderTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The batches kept, as the next run of the player reads them.
    Json Kept() const { return KeptIn(m_dir); }
    void Play(int fromMs, int toMs, float yaw) { PlayOn(m_recorder, fromMs, toMs, yaw); }

    std::filesystem::path m_dir = FreshTempDir("viewing");
    ViewingOutbox m_outbox{m_dir};
    ViewingRecorder m_recorder{m_outbox};
};

TEST_F(ViewingRecorderTest, APlayIsBatchedEveryFiveSecondsAndOnceAtTheEnd) {
    m_recorder.Begin(3, true);
    Play(0, 12000, -90);
    m_recorder.Finish(true);
    const Json kept = Kept();
    ASSERT_EQ(kept.size(), 3u) << kept.dump();
    std::size_t samples = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]["session_id"], kept[0]["session_id"]);
        EXPECT_EQ(kept[i]["first_sample"], samples) << "batch " << i;
        EXPECT_EQ(kept[i]["state"], i + 1 < kept.size() ? "playing" : "ended");
        for (const Json& sample : kept[i]["samples"]) EXPECT_EQ(sample, Json::array({sample[0], -90.0, 5.0}));
        samples += kept[i]["samples"].size();
    }
    EXPECT_NEAR(static_cast<double>(kept[0]["samples"].size()), 20, 1);  // four a second (and the first frame)
    EXPECT_NEAR(static_cast<double>(samples), 48, 1);
    EXPECT_NEAR(kept.back()["watched_ms"].get<double>(), 12000, 20);
    EXPECT_EQ(kept.back()["duration_ms"], 20000);
    EXPECT_EQ(kept[0]["session_id"].get<std::string>().size(), 32u);
}

TEST_F(ViewingRecorderTest, OnlyTheFilmsOwnAdvanceCountsAsWatched) {
    const struct {
        const char* what;
        std::function<void(ViewingRecorder&)> play;
        double watchedMs;
    } cases[] = {
        {"plain play", [](ViewingRecorder& r) { PlayOn(r, 0, 3000, 0); }, 3000},
        {"paused: the position stands still",
         [](ViewingRecorder& r) {
             PlayOn(r, 0, 1000, 0);
             for (int frame = 0; frame < 300; ++frame) r.Played(1000, 20000, 0, 0);
         },
         1000},
        {"a seek ahead is not watched",
         [](ViewingRecorder& r) {
             PlayOn(r, 0, 1000, 0);
             PlayOn(r, 15000, 16000, 0);
         },
         2000},
        {"a seek back is not watched either",
         [](ViewingRecorder& r) {
             PlayOn(r, 5000, 6000, 0);
             PlayOn(r, 1000, 2000, 0);
         },
         2000},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::filesystem::path dir = m_dir / std::to_string(++n);
        std::filesystem::create_directories(dir);
        ViewingOutbox outbox(dir);
        ViewingRecorder recorder(outbox);
        recorder.Begin(3, true);
        c.play(recorder);
        recorder.Finish(false);
        EXPECT_NEAR(KeptIn(dir).back()["watched_ms"].get<double>(), c.watchedMs, 20) << c.what;
    }
}

TEST_F(ViewingRecorderTest, AFlatFilmHasPlaysButNoLooks) {
    m_recorder.Begin(1, false);
    Play(0, 3000, 40);
    m_recorder.Finish(false);
    const Json kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0]["samples"].empty());
    EXPECT_EQ(kept[0]["state"], "left");
}

TEST_F(ViewingRecorderTest, ANewPlayEndsTheOneBeforeAsLeftAndAFilmWithoutARecordIsNotReported) {
    m_recorder.Begin(3, true);
    Play(0, 1000, 0);
    m_recorder.Begin(0, true);  // a film opened directly
    Play(1000, 3000, 0);
    m_recorder.Finish(true);
    const Json kept = Kept();
    ASSERT_EQ(kept.size(), 1u) << kept.dump();
    EXPECT_EQ(kept[0]["content_id"], 3);
    EXPECT_EQ(kept[0]["state"], "left");
}

}  // namespace
}  // namespace Quenby::Testing
