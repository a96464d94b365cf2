// A phone that is offline while it plays keeps its viewing reports and sends them once the
// server answers; a report sent again (its answer lost on the way) is counted once. The player's
// recorder and outbox against a real quenby-server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "net/ViewingOutbox.h"
#include "platform/web/WebForm.h"
#include "platform/web/WebRequest.h"
#include "playback/ViewingRecorder.h"
#include "support/ContentServerProcess.h"
#include "support/NetFixture.h"
#include "support/ViewingTables.h"

namespace Quenby::Testing {
namespace {

constexpr int kWatchedFilm = 3;

std::string OutboxText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ViewingResend : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        ResetClassWideState();
        std::filesystem::create_directories(Dir() / "store");
        std::filesystem::create_directories(Dir() / "data");
        m_server.emplace(Dir() / "store");
        StartService(ContentServerProcess::CaFile());
        GeneralData::isOnline = true;
        GeneralData::deviceId = Register();
    }
    void TearDown() override {
        NetFixture::TearDown();
        ResetClassWideState();
    }

    int Register() {
        Platform::WebForm form;
        form.AddField("JSON", R"({"request_type":"device_registration","data":{"imei":"resend","name":"Phone"}})");
        Platform::WebRequest request = Platform::WebRequest::PostForm(m_server->Url() + "/api", form);
        request.Send();
        EXPECT_TRUE(PumpUntil([&] { return request.IsDone(); })) << "no answer to the registration";
        return nlohmann::json::parse(request.Text())["data"]["device_id"].get<int>();
    }

    // A session of 12 s of the film looking left: two batches while it plays, one at its end.
    void Watch(ViewingOutbox& outbox) {
        ViewingRecorder recorder(outbox);
        recorder.Begin(kWatchedFilm, true);
        for (int ms = 0; ms <= 12000; ms += 50) recorder.Played(ms, 15000, -90, 0);
        recorder.Finish(false);
    }
    // Runs frames with `outbox` pumped in each (as the media manager does) until `done`.
    bool PumpWith(ViewingOutbox& outbox, const std::function<bool()>& done) {
        return PumpUntil([&] {
            outbox.Pump(1.0f / 60);
            return done();
        });
    }
    // Until it has sent everything, or the wall-clock limit passed.
    bool SendAll(ViewingOutbox& outbox) {
        return PumpWith(outbox, [&] { return outbox.Pending() == 0 && !outbox.Sending(); });
    }
    ViewingTables Stored() const { return ViewingTables(Dir() / "store" / "quenby.db"); }
    std::filesystem::path Outbox() const { return Dir() / "data" / ViewingOutbox::kFileName; }

    std::optional<ContentServerProcess> m_server;
};

TEST_F(ViewingResend, ReportsMadeOfflineAreSentLaterAndCountedOnce) {
    GeneralData::serverUrl = LoopbackHttpsServer::RefusingUrl();
    {
        ViewingOutbox offline(Dir() / "data");
        Watch(offline);
        ASSERT_EQ(offline.Pending(), 3u);
        ASSERT_TRUE(PumpWith(offline, [&] { return offline.Sending(); }));
        ASSERT_TRUE(PumpWith(offline, [&] { return !offline.Sending(); })) << "the refused call never ended";
        EXPECT_EQ(offline.Pending(), 3u) << "a failed call dropped the reports";
    }
    const std::string kept = OutboxText(Outbox());
    ASSERT_EQ(nlohmann::json::parse(kept).size(), 3u) << kept;

    // The next run of the player, with the server back.
    GeneralData::serverUrl = m_server->Url();
    {
        ViewingOutbox later(Dir() / "data");
        EXPECT_EQ(later.Pending(), 3u);
        ASSERT_TRUE(SendAll(later));
    }
    EXPECT_EQ(nlohmann::json::parse(OutboxText(Outbox())).size(), 0u);

    // The answer was lost: the player still holds the reports and sends them again.
    std::ofstream(Outbox()) << kept;
    {
        ViewingOutbox again(Dir() / "data");
        ASSERT_TRUE(SendAll(again));
    }

    const std::vector<StoredSession> sessions = Stored().Sessions(kWatchedFilm);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].state, "left");
    EXPECT_NEAR(sessions[0].watchedMs, 12000, 1);
    EXPECT_NEAR(sessions[0].samples, 48, 1);  // four a second, the last one by rounding
    std::int64_t counted = 0;
    for (const auto& [where, count] : Stored().Cells(kWatchedFilm)) {
        EXPECT_EQ(where.second, 9 * 36 + 9) << "a sample outside the look to the left";
        counted += count;
    }
    EXPECT_EQ(counted, sessions[0].samples);
}

TEST_F(ViewingResend, ReportsTheServerRefusesAreDropped) {
    GeneralData::serverUrl = m_server->Url();
    ViewingOutbox outbox(Dir() / "data");
    ViewingRecorder recorder(outbox);
    recorder.Begin(999, true);  // not in the catalog
    recorder.Played(0, 1000, 0, 0);
    recorder.Finish(false);
    ASSERT_TRUE(SendAll(outbox)) << "a refused report stays and is sent again and again";
    EXPECT_TRUE(Stored().Sessions(999).empty());
}

}  // namespace
}  // namespace Quenby::Testing
