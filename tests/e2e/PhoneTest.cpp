// The phone flavour (NoVR) end to end: its start sequence against quenby-server, its endings when
// the server cannot be used, and the deep link it is opened with.

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/LoopbackHttpsServer.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Json = nlohmann::ordered_json;

Json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

using PhoneRun = PlayerFixture;

TEST_F(PhoneRun, RegistersFetchesItsVotesAndKeepsTheCatalogData) {
    StartServer();
    std::vector<std::string> args = Online();
    args.insert(args.end(), {"--modality", "NoVR", "--quit-after", "1"});
    PlayerRun run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    EXPECT_THAT(run.Answers(), ElementsAre(kCheck, kRegister, kRatings, kContents));
    EXPECT_THAT(run.Failures(), IsEmpty());
    EXPECT_THAT(run.States("GameManagerNoVR"), ElementsAre(kChecking, kLoading, kCatalog));
    // The start sequence (in the order above; the server logs a request when its answer is sent,
    // so two that follow each other closely may be logged the other way round); the catalog's
    // thumbnails follow.
    std::vector<std::string> requests = Server().Requests(4);
    requests.resize(4);
    EXPECT_THAT(requests, UnorderedElementsAre("GET / 200", "POST /api 200", "GET /ws/device/1/ratings 200",
                                               "POST /contents/api 200"));

    // The copy is the answer's "data" object: the contents of the folder, in catalog order.
    Json copy = ReadJson(Cache() / "Catalog_Zephrin.json");
    ASSERT_TRUE(copy.contains("contents")) << copy.dump();
    EXPECT_FALSE(copy.contains("status") || copy.contains("data")) << copy.dump();
    std::vector<int> servedIds, keptIds;
    Json served = ReadJson(ContentServerProcess::ContentDir() / "catalog.json");
    for (const Json& record : served["contents"]) servedIds.push_back(record["id"]);
    for (const Json& record : copy["contents"]) keptIds.push_back(record["id"]);
    EXPECT_THAT(keptIds, ElementsAreArray(servedIds));
}

// How the phone ends when a step fails for good: the server unreachable (countdown), or a
// refused registration or catalog ("msg_problems_downloading_fatal", then GENERIC_Quit 5 s later);
// a refused ratings request is not an ending.
struct Ending {
    const char* name;
    bool reachable;
    LoopbackReply registration;
    LoopbackReply ratings;
    LoopbackReply contents;
    std::vector<std::string> answers;
    std::vector<std::string> states;
    bool ends;  // within 5..6.5 s of simulated time; else it runs on to --quit-after
};
void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

const LoopbackReply kRegistered = LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})");
const LoopbackReply kNoVotes = LoopbackReply::Json(R"({"status":"OK","data":[]})");
const LoopbackReply kCatalogAnswer =
    LoopbackReply::Json(R"({"status":"OK","data":{"contents":[{"id":3,"name":"Alpine Ridge","type":"VIDEO"}]}})");

const Ending kEndings[] = {
    {"Unreachable",
     false,
     kRegistered,
     kNoVotes,
     kCatalogAnswer,
     {kCheck, kCheck, kCheck},
     {kChecking, kCountdown},
     true},
    {"RegistrationRefused",
     true,
     LoopbackReply::StatusError(),
     kNoVotes,
     kCatalogAnswer,
     {kCheck, kRegister, kRegister, kRegister},
     {kChecking, kLoading},
     true},
    {"CatalogRefused",
     true,
     kRegistered,
     kNoVotes,
     LoopbackReply::StatusError(),
     {kCheck, kRegister, kRatings, kContents, kContents, kContents},
     {kChecking, kLoading},
     true},
    {"RatingsFailing",
     true,
     kRegistered,
     LoopbackReply::Status(500, "down"),
     kCatalogAnswer,
     {kCheck, kRegister, kRatings, kRatings, kRatings, kContents},
     {kChecking, kLoading, kCatalog},
     false},
};

class PhoneEnding : public PlayerFixture, public ::testing::WithParamInterface<Ending> {};

TEST_P(PhoneEnding, FollowsTheFailedStep) {
    const Ending& c = GetParam();
    LoopbackHttpsServer stub;
    stub.Route("/", LoopbackReply::Html());
    stub.Route("/api", c.registration);
    stub.Route("/ws/device/7/ratings", c.ratings);
    stub.Route("/contents/api", c.contents);
    std::string url = c.reachable ? stub.Url() : LoopbackHttpsServer::RefusingUrl();
    PlayerRun run =
        Run({"--modality", "NoVR", "--quit-after", "8", "--server", url, "--ca-file", stub.CaFile().string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    EXPECT_THAT(run.Answers(), ElementsAreArray(c.answers));
    EXPECT_THAT(run.States("GameManagerNoVR"), ElementsAreArray(c.states));
    EXPECT_EQ(run.EndedByApplication(), c.ends) << run.errors;
    if (c.ends) {
        // The failure comes within a few frames of the start; the end 5 s after it.
        EXPECT_GE(run.SimulatedSeconds(), 5.0);
        EXPECT_LT(run.SimulatedSeconds(), 6.5);
    }
    EXPECT_EQ(std::filesystem::exists(Cache() / "Catalog_Zephrin.json"), !c.ends);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneEnding, ::testing::ValuesIn(kEndings), CaseName());

// A data folder that cannot hold the local copy (here "data" is a file, so nothing can be made
// under it): the copy's failure is logged and the phone goes on to its catalog.
TEST_F(PhoneRun, ADataFolderThatCannotHoldTheCopyStillLeadsToTheCatalog) {
    LoopbackHttpsServer stub;
    stub.Route("/", LoopbackReply::Html());
    stub.Route("/api", kRegistered);
    stub.Route("/ws/device/7/ratings", kNoVotes);
    stub.Route("/contents/api", kCatalogAnswer);
    std::filesystem::remove_all(Cache());
    std::ofstream(Cache()) << "not a folder";
    PlayerRun run =
        Run({"--modality", "NoVR", "--quit-after", "1", "--server", stub.Url(), "--ca-file", stub.CaFile().string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.States("GameManagerNoVR"), ElementsAre(kChecking, kLoading, kCatalog)) << run.log;
    EXPECT_NE(run.Find("cannot write " + (Cache() / "Catalog_Zephrin.json").string()), std::string::npos) << run.log;
}

// A deep link given at start is logged with its address, raw query and "id".
class PhoneDeepLink : public PlayerFixture {};

TEST_F(PhoneDeepLink, GivenAtStartIsLogged) {
    PlayerRun run = Run({"--modality", "NoVR", "--quit-after", "0.5", "--server", LoopbackHttpsServer::RefusingUrl(),
                         "--deeplink", "quenby://content?id=12"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.HasLine("Callback_Instance_LinkActivated quenby://content?id=12, id=12, 12")) << run.log;
}

}  // namespace
}  // namespace Quenby::Testing
