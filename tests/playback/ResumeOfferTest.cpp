// The offer to go on after a lost stream, against a loopback server: it asks the server again at
// backed-off intervals, shows itself once the server answers, plays the film from the kept
// position when accepted, gives up after its last try and is withdrawn by another play.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "catalog/ContentSelector.h"
#include "framework/EntityDB.h"
#include "input/InputTarget.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "playback/ResumeOffer.h"
#include "playback/ResumePositions.h"
#include "state/GeneralData.h"
#include "support/EntityFixture.h"
#include "support/NetFixture.h"

namespace Quenby::Testing {
namespace {

// Where the offer sends the play: the headset catalog of this flavour.
class CatalogManager : public Probe {};

class ResumeOfferTest : public NetSystemFixture {
protected:
    void SetUp() override {
        NetSystemFixture::SetUp();
        Deliveries().clear();
        GeneralData::buildModality = BuildModality::Oculus;
        GeneralData::isOnline = true;
        GeneralData::serverUrl = server->Url();
        GeneralData::languageData = LanguageData{};
        GeneralData::localizedString = nlohmann::ordered_json::parse(R"({"it": {
            "msg_resume_from": "Riprendere da ", "msg_resume_start": "Riprodurlo dall'inizio?"}})");
        server->Route("/", LoopbackReply::Status(503, "down"));
        Add<CatalogManager>("Catalog");
        content = &Add<ContentSelector>("Film");
        content->m_id = 77;
        content->m_name = "Halves";
        Platform::SceneObject& panel = scene->CreateRoot("PanelResumeOffer");
        offer = &Add<ResumeOffer>("ResumeOffer");
        offer->m_pnlOffer = panel.GetHandle();
        offer->m_txtTitle = panel.AddChild("Title").AddComponent<Platform::Text>().GetHandle<Platform::Text>();
        offer->m_txtPosition = panel.AddChild("Position").AddComponent<Platform::Text>().GetHandle<Platform::Text>();
        offer->m_plan = {0.2f, 0.5f, 4};
        RunFrames(1);
    }

    void LoseStream() {
        EntityDB::SendMessage("ResumeOffer", "", EntityMessage::MEDIAMANAGER_StreamLost, MessageData(*content));
    }
    std::size_t Asked() const { return server->Requests().size(); }
    void Click(ButtonId id) {
        InputTarget& target = scene->CreateRoot("Button").AddComponent<InputTarget>();
        target.m_type = id;
        EntityDB::SendMessage("ResumeOffer", "", EntityMessage::UI_Click, MessageData(target));
    }
    bool PlayAsked() const {
        for (const Delivery& d : Deliveries())
            if (d.entity == "CatalogManager::Catalog" && d.msg == EntityMessage::GENERIC_Play) return true;
        return false;
    }

    ContentSelector* content = nullptr;
    ResumeOffer* offer = nullptr;
};

TEST_F(ResumeOfferTest, ShowsOnceTheServerAnswersAgainAndGoesOnFromTheKeptPosition) {
    ResumePositions(GeneralData::localDataPath).BrokeOff(77, 83000);
    LoseStream();
    ASSERT_TRUE(PumpUntil([&] { return Asked() >= 2; }));
    EXPECT_FALSE(offer->Shown());
    EXPECT_TRUE(offer->Waiting());

    server->Route("/", LoopbackReply::Bytes("Quenby content server", "text/plain"));
    ASSERT_TRUE(PumpUntil([&] { return offer->Shown(); }));
    EXPECT_EQ(offer->m_txtTitle->text, "Halves");
    EXPECT_EQ(offer->m_txtPosition->text, "Riprendere da 01:23?");
    const std::size_t asked = Asked();
    RunFrames(120);
    EXPECT_EQ(Asked(), asked) << "an offer on screen asks no more";

    Click(ButtonId::Button_GoOn);
    EXPECT_TRUE(PlayAsked());
    EXPECT_FALSE(offer->Shown());
}

TEST_F(ResumeOfferTest, NotNowClosesTheOfferWithoutPlaying) {
    server->Route("/", LoopbackReply::Bytes("Quenby content server", "text/plain"));
    LoseStream();
    ASSERT_TRUE(PumpUntil([&] { return offer->Shown(); }));
    EXPECT_EQ(offer->m_txtPosition->text, "Riprodurlo dall'inizio?");
    Click(ButtonId::Button_NotNow);
    EXPECT_FALSE(offer->Shown());
    EXPECT_FALSE(PlayAsked());
}

// A server that stays away is asked as often as the plan allows, then no more.
TEST_F(ResumeOfferTest, GivesUpAfterItsLastTry) {
    LoseStream();
    ASSERT_TRUE(PumpUntil([&] { return !offer->Waiting(); }));
    EXPECT_EQ(Asked(), 4u);
    RunFrames(120);
    EXPECT_EQ(Asked(), 4u);
    EXPECT_FALSE(offer->Shown());
}

// A film started meanwhile (the media manager stops the offer at every play) ends the wait.
TEST_F(ResumeOfferTest, AnotherPlayWithdrawsIt) {
    LoseStream();
    EntityDB::SendMessage("ResumeOffer", "", EntityMessage::GENERIC_Stop);
    RunFrames(120);
    EXPECT_EQ(Asked(), 0u);
    EXPECT_FALSE(offer->Waiting());
}

}  // namespace
}  // namespace Quenby::Testing
