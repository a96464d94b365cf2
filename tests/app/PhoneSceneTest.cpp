// The phone scene's controller in process: what its log does not show — the votes and the
// catalog it keeps, the GENERIC_Create it sends, the fatal message and the end 5 s after it, and
// the viewer button on devices that cannot hold a viewer.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "net/RemoteApi.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::ordered_json;
using Ratings = std::map<std::int32_t, float>;

class CatalogManagerNoVR : public Recorder {};

const LoopbackReply kRegistered = LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})");
// Content 3 twice: the first vote counts.
const LoopbackReply kVotes = LoopbackReply::Json(R"({"status":"OK","data":[{"content_id":3,"rating":0.8},)"
                                                 R"({"content_id":5,"rating":1},{"content_id":3,"rating":0.2}]})");
const char* const kCatalogData = R"({"contents":[{"id":3,"name":"Alpine Ridge","type":"VIDEO"}]})";
const LoopbackReply kCatalog = LoopbackReply::Json(std::string(R"({"status":"OK","data":)") + kCatalogData + "}");

struct Sequence {
    const char* name;
    LoopbackReply registration;
    LoopbackReply ratings;
    LoopbackReply contents;
    Ratings myRatings;  // when the catalog arrives
    bool fatal;         // else the catalog arrives
};
void PrintTo(const Sequence& c, std::ostream* out) { *out << c.name; }

const Sequence kSequences[] = {
    {"Online", kRegistered, kVotes, kCatalog, {{3, 0.8f}, {5, 1.0f}}, false},
    {"RatingsFailing", kRegistered, LoopbackReply::Status(500, "down"), kCatalog, {}, false},
    {"RatingsWithoutData", kRegistered, LoopbackReply::Json(R"({"status":"OK"})"), kCatalog, {}, false},
    {"RegistrationRefused", LoopbackReply::StatusError(), kVotes, kCatalog, {}, true},
    {"CatalogRefused", kRegistered, kVotes, LoopbackReply::StatusError(), {}, true},
};

class PhoneSequence : public PlayerSceneFixture, public ::testing::WithParamInterface<Sequence> {};

TEST_P(PhoneSequence, KeepsWhatArrivesOrEndsFiveSecondsAfterTheFatalMessage) {
    const Sequence& c = GetParam();
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", c.registration);
    server->Route("/ws/device/7/ratings", c.ratings);
    server->Route("/contents/api", c.contents);
    CatalogManagerNoVR* catalog = nullptr;
    Open(BuildModality::NoVR, [&](Platform::Scene& scene) {
        // Beside the scene's own catalog, under a name of its own.
        catalog = &scene.CreateRoot("CatalogProbe").AddComponent<CatalogManagerNoVR>();
    });

    if (!c.fatal) {
        ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
        EXPECT_EQ(catalog->Count(EntityMessage::GENERIC_Create), 1u);
        ASSERT_TRUE(GeneralData::myRatings.has_value());
        EXPECT_EQ(*GeneralData::myRatings, c.myRatings);
        EXPECT_EQ(Json::parse(RemoteApi::CatalogText(GeneralData::jsonCatalog, GeneralData::catalogRecords)),
                  Json::parse(kCatalogData));
        EXPECT_TRUE(GeneralData::isOnline);
        return;
    }
    auto& line = Label("txtMessages");
    ASSERT_TRUE(PumpUntil([&] { return !line.text->empty(); }));
    EXPECT_EQ(line.text, GeneralData::GetLocalizedString("msg_problems_downloading_fatal"));
    const float fatalAt = engine.Time();
    ASSERT_TRUE(PumpUntil([&] { return engine.QuitRequested(); }));
    EXPECT_NEAR(engine.Time() - fatalAt, 5.0f, 1.5f / 60);
    EXPECT_EQ(catalog->Count(EntityMessage::GENERIC_Create), 0u);
    EXPECT_NE(State(), EntityState::GAMEMANAGER_CountdownToExit);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneSequence, ::testing::ValuesIn(kSequences), CaseName());

// The button that switches to the viewer flavour, on devices that can or cannot hold a viewer.
struct ViewerButton {
    const char* name;
    Platform::DeviceKind device;
    bool gyroscope;
    bool usable;
};
void PrintTo(const ViewerButton& c, std::ostream* out) { *out << c.name; }

const ViewerButton kViewerButtons[] = {
    {"Phone", Platform::DeviceKind::Phone, true, true},
    {"PhoneWithoutGyroscope", Platform::DeviceKind::Phone, false, false},
    {"Tablet", Platform::DeviceKind::Tablet, true, false},
};

class PhoneViewerButton : public PlayerSceneFixture, public ::testing::WithParamInterface<ViewerButton> {};

TEST_P(PhoneViewerButton, IsOffWithAHalfAlphaLogoWhereNoViewerFits) {
    const ViewerButton& c = GetParam();
    UseDevice(c.device, c.gyroscope);
    Platform::SceneObject* object = nullptr;
    Platform::Color before;
    Open(BuildModality::NoVR, [&](Platform::Scene&) {  // the logo's colour before the controller starts
        object = &Object("btnCardboard");
        before = object->GetComponent<Platform::Image>()->color;
    });
    EXPECT_EQ(object->GetComponent<Platform::Button>()->Interactable(), c.usable);
    Platform::Color logo = object->GetComponent<Platform::Image>()->color;
    Platform::Color expected = c.usable ? before : Platform::Color{1, 1, 1, 0.5f};
    EXPECT_TRUE(logo == expected) << logo.r << " " << logo.g << " " << logo.b << " " << logo.a;
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneViewerButton, ::testing::ValuesIn(kViewerButtons), CaseName());

}  // namespace
}  // namespace Quenby::Testing
