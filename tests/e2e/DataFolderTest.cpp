// The player's data folder given relative to the working folder, or with "#", "?" or "%" in its
// name: the hand-controller flavour offline still reads the local catalogs it holds and plays the
// films it keeps, and with no catalog it counts down and goes back to the start scene.

#include <gmock/gmock.h>

#include <fstream>

#include "net/LocalCache.h"
#include "support/LoopbackHttpsServer.h"
#include "support/PlayerFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Folder {
    const char* name;
    const char* dataDir;  // as given to --data-dir, from the run's working folder
    const char* file;     // local catalog put in its data folder, or none
    bool film;            // the catalog's film kept beside it, played with the hand controller
    std::vector<std::string> answers;
    const char* reached;
};
void PrintTo(const Folder& c, std::ostream* out) { *out << c.name; }

const char* const kCopy = R"({"status":"OK","data":{"contents":[{"id":3,"name":"Alpine Ridge","type":"VIDEO"}]}})";
const char* const kOlder = R"({"contents":[{"name":"Night Train","filename":"night-train.mp4"}],"posters":[]})";
// A copy with one highlighted film (Halves, id 3), which the run finds in the folder under its
// local name.
const char* const kFilmTitle = "Halves";
constexpr int kFilmId = 3;
const char* const kFilm = "halves-360.mp4";
const char* const kCopyWithFilm = R"({"status":"OK","data":{"contents":[{"id":3,"name":"Halves","type":"VIDEO",
  "is360":true,"stereo":"NONE","data":{"full_url":"https://localhost:1/media/test/halves-360.mp4","filesize":1},
  "thumbnail":{"sizes":{"medium":"https://localhost:1/t/3.jpg"}},"tags":["#live","#highlights"],"info":"",
  "ratings":{"total":0,"mean":0,"details":{}}}]}})";
// The hand controller points at the first highlight and pulls the trigger.
const char* const kPlayScript =
    "at 0.9 controller connect\nat 1 controller aim -15.9 -3.5\nat 2 controller trigger down\nat 2.1 controller "
    "trigger "
    "up\n";

const Folder kFolders[] = {
    {"RelativeAndEmpty",
     "reldir",
     nullptr,
     false,
     {kCheck, kCheck, kCheck, kContents, kContents, kContents, kOlderCatalog, kOlderCatalog, kOlderCatalog},
     kCountdown},
    {"RelativeWithTheCopy", "reldir", "Catalog_Zephrin.json", false, {kCheck, kCheck, kCheck, kContents}, kCatalog},
    {"HashWithTheOlderCatalog",
     "films#1",
     "Catalog.json",
     false,
     {kCheck, kCheck, kCheck, kContents, kContents, kContents, kOlderCatalog},
     kCatalog},
    {"QueryAndPercentWithTheCopy",
     "what?100%25",
     "Catalog_Zephrin.json",
     false,
     {kCheck, kCheck, kCheck, kContents},
     kCatalog},
    // "%41" read back as an escape would name the folder "bA".
    {"PercentAndHexDigitsPlayingAKeptFilm",
     "b%41",
     "Catalog_Zephrin.json",
     true,
     {kCheck, kCheck, kCheck, kContents},
     kCatalog},
};

class DataFolder : public PlayerFixture, public ::testing::WithParamInterface<Folder> {};

TEST_P(DataFolder, OfflineHeadsetReadsWhatItHolds) {
    const Folder& c = GetParam();
    const std::filesystem::path data = Dir() / c.dataDir / "data";
    std::filesystem::create_directories(data);
    if (c.file)
        std::ofstream(data / c.file) << (std::string(c.file) == "Catalog.json" ? kOlder
                                         : c.film                              ? kCopyWithFilm
                                                                               : kCopy);
    const std::filesystem::path film = data / LocalCache::LocalVideoName(true, kFilmTitle, kFilmId, kFilm);
    std::vector<std::string> args = {"-c", "cd \"$0\" && exec \"$@\"", Dir().string(),
                                     std::string(QUENBY_BINARY_DIR) + "/quenby"};
    args.insert(args.end(), {"--headless", "--data-dir", c.dataDir, "--modality", "Oculus", "--server",
                             "https://localhost:1", "--quit-after", "8"});
    if (c.film) {
        std::filesystem::copy_file(ContentServerProcess::ContentDir() / "media" / "test" / kFilm, film);
        std::ofstream(Dir() / "play.script") << kPlayScript;
        args.insert(args.end(), {"--script", (Dir() / "play.script").string()});
    }
    // The run starts in Dir(), with the data folder named relative to it.
    ProcessResult r = RunProcess("/bin/sh", args, {"XDG_RUNTIME_DIR=" + (Dir() / "run").string()});
    PlayerRun run{r.exitCode, r.out, r.err};
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.Answers(), ElementsAreArray(c.answers)) << run.log;
    EXPECT_THAT(run.States("GameManager"), ElementsAre(kChecking, kLoading, c.reached)) << run.log;
    const bool countdown = std::string(c.reached) == kCountdown;
    EXPECT_EQ(run.Find("scene loaded: ModalitySelector") != std::string::npos, countdown) << run.log;
    EXPECT_NE(run.Find("Path locale: " + data.string() + "/"), std::string::npos) << run.log;
    if (c.film) {
        // The film shows its first frame from the folder, and a film that played stays kept.
        EXPECT_TRUE(run.HasLine("Callback_OnVideoFirstFrameReady")) << run.log;
        EXPECT_THAT(run.States("CatalogManager"), Contains("CATALOGMANAGER_WatchingContent")) << run.log;
        EXPECT_TRUE(std::filesystem::exists(film)) << run.log;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFolder, ::testing::ValuesIn(kFolders), CaseName());

}  // namespace
}  // namespace Quenby::Testing
