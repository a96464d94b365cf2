// The phone's local copy "Catalog_Zephrin.json": a copy that cannot be written does not keep the
// phone from its catalog (the phone never reads the copy itself), and an answer whose "data" is
// not a catalog leaves a good copy as it was.

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "net/CatalogCleanup.h"
#include "net/RemoteApi.h"
#include "support/EntityFixture.h"
#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::ordered_json;

class CatalogManagerNoVR : public Recorder {};

const char* const kGoodCopy = R"({"contents":[{"id":1,"name":"Kept"}]})";
const std::string kLongName(CatalogCleanup::kMaxNameLength + 100, 'x');

struct Answer {
    const char* name;
    std::string contents;  // the contents answer
    bool copyWritable;
    std::string copy;  // the copy afterwards
};
void PrintTo(const Answer& c, std::ostream* out) { *out << c.name; }

const Answer kAnswers[] = {
    {"Catalog", R"({"status":"OK","data":{"contents":[]}})", true, R"({"contents":[]})"},
    // Read a record at a time, kept as the cleaned catalog: members in their order, a repeated id
    // left out, an overlong name cut.
    {"CatalogCleaned",
     R"({"status":"OK","data":{"owner_id":1,"contents":[
         {"id":1, "name":"One", "tags":["#live"]},
         {"id":1, "name":"Again", "tags":[]},
         {"id":2, "name":")" +
         kLongName + R"(", "tags":[]}],"posters":[3]}})",
     true,
     R"({"owner_id":1,"contents":[{"id":1,"name":"One","tags":["#live"]},{"id":2,"name":")" +
         kLongName.substr(0, CatalogCleanup::kMaxNameLength - 1) + "\u2026" + R"(","tags":[]}],"posters":[3]})"},
    {"DataNull", R"({"status":"OK","data":null})", true, kGoodCopy},
    {"DataAnArray", R"({"status":"OK","data":[]})", true, kGoodCopy},
    {"DataAText", R"({"status":"OK","data":"none"})", true, kGoodCopy},
    {"NoData", R"({"status":"OK"})", true, kGoodCopy},
    {"CopyCannotBeWritten", R"({"status":"OK","data":{"contents":[]}})", false, ""},
};

class PhoneCatalogCopy : public PlayerSceneFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(PhoneCatalogCopy, TheCatalogFollowsAndOnlyACatalogReplacesTheCopy) {
    const Answer& c = GetParam();
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})"));
    server->Route("/ws/device/7/ratings", LoopbackReply::Json(R"({"status":"OK","data":[]})"));
    server->Route("/contents/api", LoopbackReply::Json(c.contents));
    const std::filesystem::path copy = Dir() / "data" / "Catalog_Zephrin.json";
    std::filesystem::create_directories(Dir() / "data");
    if (c.copyWritable)
        std::ofstream(copy) << kGoodCopy;
    else
        std::filesystem::create_directories(copy / "in-the-way");  // nothing can be renamed onto it
    CatalogManagerNoVR* catalog = nullptr;
    Open(BuildModality::NoVR, [&](Platform::Scene& scene) {
        // Beside the scene's own catalog, under a name of its own.
        catalog = &scene.CreateRoot("CatalogProbe").AddComponent<CatalogManagerNoVR>();
    });

    std::vector<std::string> lines = LogLinesOf([&] {
        ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
        // The copy is written on a thread of its own.
        ASSERT_TRUE(PumpUntil([&] { return !Controller<GameManagerNoVR>()->WritingLocalCopy(); }));
    });
    EXPECT_EQ(catalog->Count(EntityMessage::GENERIC_Create), 1u);
    EXPECT_EQ(Json::parse(RemoteApi::CatalogText(GeneralData::jsonCatalog, GeneralData::catalogRecords)),
              CatalogCleanup::Cleaned(Json::parse(c.contents).value("data", Json())));
    if (!c.copyWritable) {
        EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr("cannot write " + copy.string())));
        return;
    }
    std::stringstream kept;
    kept << std::ifstream(copy).rdbuf();
    EXPECT_EQ(Json::parse(kept.str()), Json::parse(c.copy));
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneCatalogCopy, ::testing::ValuesIn(kAnswers), CaseName());

}  // namespace
}  // namespace Quenby::Testing
