// The video pre-download of the hand-controller flavour end to end: offered after the catalog
// arrives online, accepted or declined on its panel through the scripted hand controller.

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "net/LocalCache.h"
#include "support/PlayerFixture.h"
#include "support/SmallDisk.h"

namespace Quenby::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Json = nlohmann::ordered_json;

std::vector<std::string> VideosIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".mp4") names.push_back(entry.path().filename().string());
    return names;
}

class PreDownload : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        StartServer();
    }
    // Runs the Oculus flavour online with `script` lines (none: no script).
    PlayerRun RunOculus(const std::string& script = "") {
        std::vector<std::string> args = Online();
        args.insert(args.end(), {"--modality", "Oculus", "--quit-after", "4"});
        if (!script.empty()) {
            std::ofstream(Dir() / "input.script") << script;
            args.insert(args.end(), {"--script", (Dir() / "input.script").string()});
        }
        PlayerRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run;
    }
    std::vector<std::string> OculusArguments(const std::string& script) {
        std::vector<std::string> args = Online();
        args.insert(args.end(), {"--modality", "Oculus", "--quit-after", "4"});
        std::ofstream(Dir() / "input.script") << script;
        args.insert(args.end(), {"--script", (Dir() / "input.script").string()});
        return args;
    }
    // The requests for films, once the server has logged `atLeast` requests in all.
    std::vector<std::string> MediaRequests(std::size_t atLeast) const {
        std::vector<std::string> media;
        for (const auto& r : Server().Requests(atLeast))
            if (r.rfind("GET /media/films/", 0) == 0) media.push_back(r);
        return media;
    }
};

// The hand controller points at a button of the offer panel and pulls the trigger: the panel's
// buttons lie 11 degrees left and right of straight ahead, 3 degrees down.
const char* const kStreamingScript =
    "at 0.9 controller connect\nat 0.9 controller aim 11 -3\nat 1 controller trigger down\nat 1.1 controller trigger "
    "up\n";
const char* const kDownloadScript =
    "at 0.9 controller connect\nat 0.9 controller aim -11 -3\nat 1 controller trigger down\nat 1.1 controller trigger "
    "up\n";

// What the run leaves when the panel gets no answer, or the user chooses streaming.
struct Declined {
    const char* name;
    const char* script;
    std::vector<std::string> states;
};
void PrintTo(const Declined& c, std::ostream* out) { *out << c.name; }

const Declined kDeclined[] = {
    {"NoAnswer", "", {kChecking, kLoading, kAsking}},
    {"Streaming", kStreamingScript, {kChecking, kLoading, kAsking, kCatalog}},
};

class PreDownloadDeclined : public PreDownload, public ::testing::WithParamInterface<Declined> {};

TEST_P(PreDownloadDeclined, FetchesNoFilm) {
    PlayerRun run = RunOculus(GetParam().script);
    EXPECT_THAT(run.Answers(), ElementsAre(kCheck, kRegister, kContents));
    EXPECT_THAT(run.States("GameManager"), ElementsAreArray(GetParam().states));
    EXPECT_THAT(VideosIn(Cache()), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(Cache() / "Catalog_Zephrin.json"));
    EXPECT_THAT(MediaRequests(3), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PreDownloadDeclined, ::testing::ValuesIn(kDeclined), CaseName());

TEST_F(PreDownload, AcceptedCopiesEveryFilmUnderItsLocalNameAndIsNotOfferedAgain) {
    PlayerRun run = RunOculus(kDownloadScript);
    EXPECT_THAT(run.States("GameManager"), ElementsAre(kChecking, kLoading, kAsking, kDownloading, kCatalog));

    // The copy holds the whole answer; every film of it is in the cache under the name the
    // media manager looks for when offline, with the size the server announced.
    std::ifstream in(Cache() / "Catalog_Zephrin.json");
    Json copy = Json::parse(in);
    ASSERT_EQ(copy.value("status", ""), "OK") << copy.dump();
    std::vector<std::string> expected, fromLog;
    for (const Json& record : copy["data"]["contents"]) {
        if (record["type"] != "VIDEO") continue;
        std::string url = record["data"]["full_url"];
        std::string name =
            LocalCache::LocalVideoName(true, record["name"], record["id"], url.substr(url.rfind('/') + 1));
        expected.push_back(name);
        fromLog.push_back(LocalCache::ContentPrefix(record["name"], record["id"]));
        ASSERT_TRUE(std::filesystem::exists(Cache() / name)) << name;
        EXPECT_EQ(std::filesystem::file_size(Cache() / name), record["data"]["filesize"].get<std::uintmax_t>()) << name;
    }
    // The demo catalog's films: twelve, one of each other layout, the ambisonic one and the two with subtitles.
    constexpr std::size_t kFilms = 22;
    EXPECT_EQ(expected.size(), kFilms);
    // The "DIVENTA " lines name each film's file, in catalog order, after its content prefix.
    std::vector<std::string> diventa;
    for (const auto& line : run.Lines())
        if (line.rfind("DIVENTA ", 0) == 0) diventa.push_back(line.substr(8));
    ASSERT_EQ(diventa.size(), fromLog.size());
    for (std::size_t i = 0; i < fromLog.size(); ++i) fromLog[i] += diventa[i];
    EXPECT_THAT(fromLog, ElementsAreArray(expected));
    EXPECT_THAT(VideosIn(Cache()), ::testing::UnorderedElementsAreArray(expected));
    // A title with spaces, parentheses and an apostrophe, and a percent-encoded address.
    EXPECT_THAT(expected,
                ::testing::Contains("_Harbour_Lights__Director_s_Cut__6_Harbour_20Lights_20_Director_s_20Cut_.mp4"));
    EXPECT_EQ(MediaRequests(3 + kFilms).size(), kFilms);

    PlayerRun again = RunOculus();
    EXPECT_THAT(again.States("GameManager"), ElementsAre(kChecking, kLoading, kCatalog));
}

// Accepted once the disk has filled up since an earlier run: each film fails with a line naming
// its file and why, no partial file stays, what the cache held is untouched, and the next run,
// with room, copies the films.
TEST_F(PreDownload, OnAFullDiskNothingIsLostAndTheNextRunWithRoomCopiesTheFilms) {
    SmallDisk disk(Dir() / "player", 64u << 20);
    std::filesystem::create_directories(Cache());
    const std::string kept = "a film copied by an earlier run";
    std::ofstream(Cache() / "_Kept_99_kept.mp4") << kept;
    RunOculus();
    const std::vector<std::string> args = OculusArguments(kDownloadScript);

    // Without a tmpfs the limit lets the run's own log (captured in a file) and small files be
    // written, and no film.
    disk.Fill(0, 256u << 10);
    PlayerRun full = Run(args);
    disk.Free();
    EXPECT_EQ(full.exitCode, 0) << full.errors;
    EXPECT_THAT(full.States("GameManager"), ElementsAre(kChecking, kLoading, kAsking, kDownloading, kCatalog));
    const std::string reason = disk.Mounted() ? "No space left on device" : "File too large";
    std::size_t films = 0, failed = 0;
    for (const std::string& line : full.Lines()) {
        films += line.rfind("DIVENTA ", 0) == 0;
        failed += line.find("the pre-download of ") != std::string::npos &&
                  line.find("cannot write " + Cache().string() + "/") != std::string::npos &&
                  line.find(".mp4.part: " + reason) != std::string::npos;
    }
    EXPECT_GT(films, 0u);
    EXPECT_EQ(failed, films) << full.log;
    EXPECT_THAT(VideosIn(Cache()), ElementsAre("_Kept_99_kept.mp4"));
    for (const auto& entry : std::filesystem::directory_iterator(Cache()))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    std::ifstream keptCopy(Cache() / "_Kept_99_kept.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptCopy), {}), kept);

    PlayerRun withRoom = Run(args);
    EXPECT_EQ(withRoom.exitCode, 0) << withRoom.errors;
    EXPECT_THAT(withRoom.States("GameManager"), ElementsAre(kChecking, kLoading, kAsking, kDownloading, kCatalog));
    EXPECT_EQ(VideosIn(Cache()).size(), films + 1);
}

}  // namespace
}  // namespace Quenby::Testing
