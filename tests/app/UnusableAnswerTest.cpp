// Answers that classify as usable but cannot be used end the step as a failed call in every
// flavour: a registration "OK" without "data" -> "device_id", a catalog answer nested 100,000
// deep, and on the phone one record of the catalog nested so deep or not JSON. Each is tried three times, then the flavour's ending for that refused step
// follows (the fatal message in the viewer and phone flavours, the offline path in the
// hand-controller flavour), instead of a wait panel for ever or a crash.

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

const LoopbackReply kRegistered = LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})");
const LoopbackReply kNoDeviceId = LoopbackReply::Json(R"({"status":"OK","data":{"name":"x"}})");
const LoopbackReply kCatalog = LoopbackReply::Json(R"({"status":"OK","data":{"contents":[]}})");
const LoopbackReply kDeepCatalog =
    LoopbackReply::Json(R"({"status":"OK","data":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
// The phone reads its catalog one record at a time: a record deep within, or one that is not JSON.
const LoopbackReply kDeepRecord = LoopbackReply::Json(R"({"status":"OK","data":{"contents":[{"id":1},)" +
                                                      std::string(100000, '[') + std::string(100000, ']') + "]}}");
const LoopbackReply kBrokenRecord =
    LoopbackReply::Json(R"({"status":"OK","data":{"contents":[{"id":1,"name":"A","tags":[]},{"id":2,"name":}]}})");

struct Unusable {
    const char* name;
    BuildModality modality;
    LoopbackReply registration;
    LoopbackReply contents;
    const char* refusedPath;  // asked three times
    const char* message;      // on the message line once the step is given up
};
void PrintTo(const Unusable& c, std::ostream* out) { *out << c.name; }

const Unusable kUnusable[] = {
    {"ViewerWithoutDeviceId", BuildModality::Cardboard, kNoDeviceId, kCatalog, "/api",
     "msg_problems_downloading_fatal"},
    {"HandControllerWithoutDeviceId", BuildModality::Oculus, kNoDeviceId, kCatalog, "/api", "msg_problems_downloading"},
    {"PhoneWithoutDeviceId", BuildModality::NoVR, kNoDeviceId, kCatalog, "/api", "msg_problems_downloading_fatal"},
    {"ViewerDeepCatalog", BuildModality::Cardboard, kRegistered, kDeepCatalog, "/contents/api",
     "msg_problems_downloading_fatal"},
    {"HandControllerDeepCatalog", BuildModality::Oculus, kRegistered, kDeepCatalog, "/contents/api",
     "msg_problems_downloading"},
    {"PhoneDeepCatalog", BuildModality::NoVR, kRegistered, kDeepCatalog, "/contents/api",
     "msg_problems_downloading_fatal"},
    {"PhoneDeepRecord", BuildModality::NoVR, kRegistered, kDeepRecord, "/contents/api",
     "msg_problems_downloading_fatal"},
    {"PhoneBrokenRecord", BuildModality::NoVR, kRegistered, kBrokenRecord, "/contents/api",
     "msg_problems_downloading_fatal"},
};

class UnusableAnswer : public PlayerSceneFixture, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableAnswer, IsAFailedCallOfItsStep) {
    const Unusable& c = GetParam();
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", c.registration);
    server->Route("/ws/device/7/ratings", LoopbackReply::Json(R"({"status":"OK","data":[]})"));
    server->Route("/contents/api", c.contents);
    // The hand-controller flavour goes on offline, with the local copy of the catalog.
    std::filesystem::create_directories(Dir() / "data");
    std::ofstream(Dir() / "data" / "Catalog_Zephrin.json") << R"({"contents":[]})";
    Open(c.modality);

    auto line = Label("txtMessages").GetHandle<Platform::Text>();
    ASSERT_TRUE(PumpUntil([&] { return line.Get() && !line.Get()->text->empty(); }));
    EXPECT_EQ(line.Get()->text, GeneralData::GetLocalizedString(c.message));
    std::size_t refused = 0;
    for (const auto& request : server->Requests()) refused += request.path == c.refusedPath;
    EXPECT_EQ(refused, 3u);
    if (c.modality == BuildModality::Oculus) {
        ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
        EXPECT_FALSE(GeneralData::isOnline);
        EXPECT_EQ(GeneralData::jsonCatalog, nlohmann::ordered_json::parse(R"({"contents":[]})"));
    } else {
        const float fatalAt = engine.Time();
        ASSERT_TRUE(PumpUntil([&] {
            return c.modality == BuildModality::NoVR ? engine.QuitRequested()
                                                     : engine.IsSceneLoaded("ModalitySelector");
        }));
        EXPECT_NEAR(engine.Time() - fatalAt, 5.0f, 2.5f / 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableAnswer, ::testing::ValuesIn(kUnusable), CaseName());

}  // namespace
}  // namespace Quenby::Testing
