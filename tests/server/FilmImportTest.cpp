// Adding one's own films to a content folder: copies, thumbnails, catalog records, and a folder
// left as it was when anything fails. The films are made by ffmpeg here: 1 s, 128×64.

#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Catalog.h"
#include "core/FilmImport.h"
#include "core/FilmProbe.h"
#include "core/MediaLibrary.h"
#include "core/ToolRun.h"
#include "support/server/ChildProcess.h"
#include "support/server/TempFolder.h"
#include "support/server/TestContent.h"

using namespace QuenbyServer;

namespace {

namespace fs = std::filesystem;

// Gives the bytes unchanged, so copies can be compared exactly. A file that cannot be opened gives
// an empty string.
std::string Slurp(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Every folder and file below `root`, with the files' sizes and a hash of their bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // A map sorts by path, so two snapshots compare equal whatever order the folder is walked in.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string bytes = entry.is_regular_file() ? Slurp(entry.path()) : "";
        // Size and hash keep a failed comparison readable where whole films would not be. The hash
        // only has to agree within one run. Folders are listed too, so one left behind empty is
        // noticed.
        entries[entry.path().string()] = entry.is_regular_file() ? std::to_string(bytes.size()) + " bytes, hash " +
                                                                       std::to_string(std::hash<std::string>{}(bytes))
                                                                 : "(folder)";
    }
    return entries;
}

// Tests that need real films. Those of the probe's parser further down use plain tests instead, so
// they also run where ffmpeg is missing.
class FilmImportTest : public testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = TestContent::MissingFfmpeg()) GTEST_SKIP() << *missing;
    }

    // A 1 s film of 128×64 in the source folder; `extra` are more ffmpeg output options.
    fs::path MakeFilm(const std::string& name, const std::vector<std::string>& extra = {}) const {
        const fs::path film = m_source.Path() / name;
        // Makes ten frames, 1 s at 10 per second. ffmpeg applies options to the file named after
        // them, so the extra ones go before the output name. Of a repeated option the last counts:
        // the "-c:v mjpeg" of the poster below replaces mpeg4.
        std::vector<std::string> command{"ffmpeg", "-nostdin", "-loglevel", "error",
                                         "-f",     "lavfi",    "-i",        "testsrc=size=128x64:rate=10:duration=1",
                                         "-c:v",   "mpeg4"};
        command.insert(command.end(), extra.begin(), extra.end());
        command.push_back(film.string());
        const ToolRun::Result made = ToolRun::Run(command);
        // Without this, a film that was never made would show up later as a puzzling failure of
        // the import.
        if (made.exitCode != 0) throw std::runtime_error("ffmpeg cannot make " + film.string() + ": " + made.errors);
        return film;
    }

    static nlohmann::json CatalogOf(const fs::path& folder) {
        return nlohmann::json::parse(Slurp(folder / "catalog.json"));
    }

    // Kept apart from the content folder, so that snapshots of that folder show only what the
    // import did.
    TempFolder m_source;
};

TEST_F(FilmImportTest, CopiesTheFilmMakesItsThumbnailAndAddsItsRecord) {
    const TestContent content;
    // Title and view are left empty below, so both have to come from this file name: "_360_TB"
    // gives stereo360 and is cut from the title.
    const fs::path film = MakeFilm("Harbour Lights_360_TB.mp4");
    const auto added = FilmImport::Add(
        content.Dir(), {.file = film, .title = "", .tags = "#livevr, #highlights", .view = "", .info = "By boat."});

    // The test catalog holds contents 1 to 4, so the new one gets the next id.
    EXPECT_EQ(added.id, 5);
    EXPECT_EQ(added.name, "Harbour Lights");
    EXPECT_EQ(added.view, ViewType::Stereo360);
    EXPECT_EQ(added.media, "films/Harbour Lights_360_TB.mp4");
    EXPECT_EQ(added.thumbnail, "thumbs/Harbour Lights_360_TB.jpg");
    // The film must be copied as it is, not encoded again.
    EXPECT_EQ(Slurp(content.MediaFile(added.media)), Slurp(film));
    const std::string thumbnail = Slurp(content.MediaFile(added.thumbnail));
    ASSERT_GE(thumbnail.size(), 2u);
    EXPECT_EQ(thumbnail.substr(0, 2), "\xFF\xD8") << "not a JPEG picture";

    const auto catalog = CatalogOf(content.Dir());
    ASSERT_EQ(catalog["contents"].size(), 5u);
    EXPECT_EQ(catalog["contents"][0]["info"], "A night journey.");  // the old contents stay as they were
    // Comparing the dumped texts is stricter than comparing the values: 1 and 1.0 are equal as
    // JSON numbers but are written differently. The order of the members does not matter, since
    // this JSON type sorts them by name.
    EXPECT_EQ(catalog["contents"][4].dump(), nlohmann::json::parse(R"({
        "id": 5, "name": "Harbour Lights", "type": "VIDEO", "view": "stereo360",
        "media": "films/Harbour Lights_360_TB.mp4", "thumbnail": "thumbs/Harbour Lights_360_TB.jpg",
        "tags": ["#livevr", "#highlights"], "info": "By boat.", "duration": 1.0})")
                                                 .dump());
    // Loads the written catalog again through the catalog's own reader, so the record must be
    // valid as well as present. The tags are asked for in the opposite order to the record's, and
    // only the new film has both.
    const auto records = Catalog::Load(content.Dir() / "catalog.json", MediaLibrary(content.Dir() / "media"))
                             .Records(152, {"#highlights", "#livevr"}, "https://127.0.0.1:8443", {});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["stereo"], "TOP_BOTTOM");
    EXPECT_EQ(records[0]["duration"], 1.0);  // the film's length, from ffprobe
}

// A fisheye film's record carries its field of view; a cubemap's or a fisheye film's thumbnail is
// the view ahead (16:9, the width of every thumbnail), not its raw 2:1 frame.
TEST_F(FilmImportTest, CubemapAndFisheyeFilmsGetTheViewAheadAsThumbnailAndAFisheyeItsFieldOfView) {
    // fov is what the request asks for, and recorded what the catalog must hold afterwards.
    // Without a value the record must have no such member at all.
    struct Case {
        const char* name;
        std::optional<double> fov;
        std::optional<double> recorded;
    };
    // A fisheye film gets 180 degrees when none are given and keeps the 195 it is given. The
    // cubemap, recognised by its name like the others, gets none.
    const Case cases[] = {
        {"canyon_fisheye.mp4", std::nullopt, 180},
        {"canyon_fisheye.mp4", 195, 195},
        {"canyon_eac.mp4", std::nullopt, std::nullopt},
    };
    MakeFilm("canyon_fisheye.mp4");
    MakeFilm("canyon_eac.mp4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case: two of them import the same file, and the new record must
        // be the last one.
        const TestContent content;
        const auto added = FilmImport::Add(content.Dir(), {.file = m_source.Path() / c.name, .fov = c.fov});
        const FilmFacts thumbnail = FilmProbe::Probe(content.MediaFile(added.thumbnail));
        // 480 × 9 / 16 = 270, whatever the shape of the film, which is 128×64 here.
        EXPECT_EQ(thumbnail.width, 480);
        EXPECT_EQ(thumbnail.height, 270);
        const auto record = CatalogOf(content.Dir())["contents"].back();
        if (c.recorded)
            EXPECT_EQ(record["fov"], *c.recorded);
        else
            EXPECT_FALSE(record.contains("fov"));
    }
}

TEST_F(FilmImportTest, ATakenNameGetsANewOneAndTheOtherFilmStaysAsItWas) {
    const TestContent content;
    // Bears the name of a film that the test content already has, so copying it under its own name
    // would overwrite that one.
    const fs::path film = MakeFilm("night-train.mp4");
    const std::string before = Slurp(content.MediaFile(TestContent::kFilm));
    const auto added = FilmImport::Add(content.Dir(), {.file = film, .view = "stereo360-sbs"});
    EXPECT_EQ(added.media, "films/night-train-2.mp4");
    EXPECT_EQ(added.thumbnail, "thumbs/night-train-2.jpg");  // thumbs/night-train.jpg is taken too
    EXPECT_EQ(Slurp(content.MediaFile(TestContent::kFilm)), before);
    EXPECT_EQ(Slurp(content.MediaFile(added.media)), Slurp(film));
    // The request names no tags, so the record gets the default one. Without it the query below
    // would not find the film.
    EXPECT_EQ(CatalogOf(content.Dir())["contents"][4]["tags"], nlohmann::json::parse(R"(["#livevr"])"));
    const auto records = Catalog::Load(content.Dir() / "catalog.json", MediaLibrary(content.Dir() / "media"))
                             .Records(152, {"#livevr"}, "https://127.0.0.1:8443", {});
    // The new content is at the end of the catalog, so its record is the last one even if others
    // carry the same tag. The side-by-side view turns into LEFT_RIGHT for the player.
    EXPECT_EQ(records.back()["stereo"], "LEFT_RIGHT");
    EXPECT_EQ(records.back()["is360"], true);
}

// The program itself, on a folder without a catalog: it makes one, says what it added, and ends.
TEST_F(FilmImportTest, TheProgramStartsACatalogInAnEmptyFolder) {
    const std::string program = std::string(QUENBY_BINARY_DIR) + "/quenby-server";
    // The server program is a build target of its own, so the test is skipped, not failed, when it
    // is not there.
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
    const TempFolder folder;
    const fs::path film = MakeFilm("alpine.mp4");
    ChildProcess run({program, "--content", folder.Path().string(), "--add-film", film.string()},
                     {.captureOutput = true});
    // The output is read before the wait: a child that fills the pipe while nobody reads it would
    // never end.
    const std::string said = run.ReadOutput();
    ASSERT_EQ(run.Wait(), 0) << said;
    EXPECT_NE(said.find("added content 1 \"alpine\" (mono360"), std::string::npos) << said;  // a 2:1 frame
    EXPECT_NE(said.find("offers it within a second"), std::string::npos) << said;
    // Everything here is a default or taken from the film: the owner, the first id, the title from
    // the file name, the tag and the length. There is no "info" member because none was given.
    EXPECT_EQ(CatalogOf(folder.Path()).dump(), nlohmann::json::parse(R"({"owner_id": 152, "contents": [
        {"id": 1, "name": "alpine", "type": "VIDEO", "view": "mono360", "media": "films/alpine.mp4",
         "thumbnail": "thumbs/alpine.jpg", "tags": ["#livevr"], "duration": 1.0}]})")
                                                   .dump());
}

struct FailureCase {
    const char* what;
    // Only the name is given here; the loop puts the source folder in front, as that folder exists
    // only while the test runs.
    FilmRequest request;            // a file name below the source folder
    // Looked for anywhere in the error's text, so a case may give just the part that matters.
    std::string says;               // "{source}" stands for the source folder
    const char* catalog = nullptr;  // replaces the test catalog when given
    bool emptyFolder = false;       // a folder with nothing in it instead of the test content
};

TEST_F(FilmImportTest, AFailureLeavesTheFolderAsItWasAndSaysWhatFailed) {
    MakeFilm("film.mp4");
    MakeFilm("one-frame.mp4", {"-frames:v", "1"});
    MakeFilm("poster.jpg", {"-c:v", "mjpeg", "-frames:v", "1"});
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // any case reads it.
    std::ofstream(m_source.Path() / "notes.mp4") << "not a film";
    // A film whose pictures are all zeros: ffprobe reads its header, ffmpeg decodes no frame.
    {
        // faststart puts the film's header in front of its pictures, so everything from the
        // pictures to the end can be wiped without touching the header.
        std::string bytes = Slurp(MakeFilm("damaged.mp4", {"-movflags", "+faststart"}));
        // Skips the four letters of the mark itself; the pictures' data begins right after it.
        const std::size_t pictures = bytes.find("mdat") + 4;
        // Writes as many zeros as there were bytes, so the file keeps its length and the sizes in
        // its header still fit.
        bytes.replace(pictures, std::string::npos, bytes.size() - pictures, '\0');
        std::ofstream(m_source.Path() / "damaged.mp4", std::ios::binary) << bytes;
    }
    // The cases go from errors found before anything is written to those that come after the copy,
    // where there is something to undo. Several are repeated with a view given, because naming the
    // view must not skip the check that the file is a film.
    const FailureCase cases[] = {
        {"a missing film", {.file = "none.mp4"}, "--add-film {source}/none.mp4: no such file"},
        {"an unknown view", {.file = "film.mp4", .view = "stereo180"}, "--view stereo180: expected one of flat,"},
        {"a field of view out of range",
         {.file = "film.mp4", .fov = 210},
         "--fov 210: expected degrees from 90 to 200"},
        {"a field of view of a film that is no fisheye film",
         {.file = "film.mp4", .view = "mono180", .fov = 190},
         "--fov: only a fisheye180-sbs film has a field of view, and {source}/film.mp4 is mono180"},
        {"a file ffprobe cannot read", {.file = "notes.mp4"}, "ffprobe cannot read the film {source}/notes.mp4"},
        {"a file ffprobe cannot read, view given",
         {.file = "notes.mp4", .view = "flat"},
         "ffprobe cannot read the film {source}/notes.mp4"},
        {"a still picture", {.file = "poster.jpg"}, "--add-film {source}/poster.jpg: a still picture, not a film"},
        {"a still picture, view given",
         {.file = "poster.jpg", .view = "flat"},
         "--add-film {source}/poster.jpg: a still picture, not a film"},
        {"a film of one frame", {.file = "one-frame.mp4"}, "a still picture, not a film"},
        // The copy is made, then the thumbnail fails.
        {"a film ffmpeg cannot decode", {.file = "damaged.mp4", .view = "flat"}, "cannot make the thumbnail"},
        // The folders made for the film go again too.
        {"a film ffmpeg cannot decode, in an empty folder",
         {.file = "damaged.mp4", .view = "flat"},
         "cannot make the thumbnail",
         nullptr,
         true},
        {"a broken catalog",
         {.file = "film.mp4"},
         "catalog.json: content #1 (id 1) lacks \"tags\"",
         R"({"contents": [{"id": 1, "name": "A", "media": "films/alpine.mp4", "thumbnail": "thumbs/harbour.png"}]})"},
    };
    for (const FailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const TestContent content;
        const TempFolder empty;
        const fs::path folder = testCase.emptyFolder ? empty.Path() : content.Dir();
        // Written before the snapshot, so the broken catalog is part of the state that must be
        // found again afterwards.
        if (testCase.catalog) content.WriteCatalog(testCase.catalog);
        const auto before = Snapshot(folder);
        FilmRequest request = testCase.request;
        request.file = m_source.Path() / request.file;
        std::string says = testCase.says;
        // 8 is the length of "{source}". Only the first one is replaced, which is enough as no
        // case has two.
        if (const auto at = says.find("{source}"); at != std::string::npos)
            says.replace(at, 8, m_source.Path().string());
        try {
            FilmImport::Add(folder, request);
            // Records the failure without leaving the test, so the folder is still compared below.
            ADD_FAILURE() << "added";
        } catch (const std::runtime_error& failure) {
            // Both the kind of error and its text count: an exception of another type is not
            // caught here and fails the test.
            EXPECT_NE(std::string(failure.what()).find(says), std::string::npos)
                << failure.what() << "\n  expected: " << says;
        }
        // Compared after every case, so a leftover copy, thumbnail, folder or changed catalog is
        // noticed whatever the message said.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// Ctrl-C during an import ends it through its undo; the signal takes effect afterwards.
TEST_F(FilmImportTest, AnInterruptedImportLeavesTheFolderAsItWas) {
    const TestContent content;
    const fs::path film = MakeFilm("film.mp4");
    const auto before = Snapshot(content.Dir());
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigset_t previous;
    // Must come before the raise: a SIGINT that is not blocked would end the whole test program.
    // Blocked, it stays pending for this thread, and the import has to notice it there.
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
    raise(SIGINT);  // held until this thread takes it below
    try {
        FilmImport::Add(content.Dir(), {.file = film, .view = "flat"});
        ADD_FAILURE() << "added";
    } catch (const std::runtime_error& failure) {
        // The text names the step, which shows that the import stopped during the copy and not at
        // a later stage.
        EXPECT_NE(std::string(failure.what()).find("interrupted while copying the film"), std::string::npos)
            << failure.what();
    }
    int taken = 0;
    // Takes the pending signal away and must come before the old mask is restored, which would
    // otherwise deliver it and end the program. It returns only if the import left the signal
    // pending.
    sigwait(&interrupt, &taken);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_EQ(Snapshot(content.Dir()), before);
}

TEST_F(FilmImportTest, TheProbeReadsTheStereoLayoutOfTheStreams) {
    // None and an empty value differ: "mono" is a film known to have one picture, while
    // "right_left" is a layout the probe does not report.
    const std::pair<const char*, std::optional<StereoLayout>> cases[] = {
        {"top_bottom", StereoLayout::TopBottom},
        {"left_right", StereoLayout::SideBySide},
        {"mono", StereoLayout::None},
        {"right_left", std::nullopt},  // right eye first: not a layout of the catalog
    };
    for (const auto& [mode, layout] : cases) {
        const fs::path film =
            MakeFilm(std::string(mode) + ".mkv", {"-metadata:s:v", std::string("stereo_mode=") + mode});
        // The films are plain test pictures, so the layout can only come from the stream's
        // metadata.
        const FilmFacts facts = FilmProbe::Probe(film);
        EXPECT_EQ(facts.stereo, layout) << mode;
        EXPECT_EQ(facts.width, 128);
        EXPECT_EQ(facts.height, 64);
        EXPECT_FALSE(facts.spherical);
        EXPECT_FALSE(facts.still);
    }
}

TEST(FilmProbeParse, OddMembersOfTheAnswerCountAsUnknown) {
    // A width too large for an int and a height given as text both count as 0, and side data with
    // members of the wrong type is passed over. None of it may throw, since the rest of the answer
    // can still be of use.
    const FilmFacts facts = FilmProbe::Parse(
        R"({"streams":[{"width":1e93,"height":"64","side_data_list":[{"side_data_type":7},
            {"side_data_type":"Stereo 3D","type":["top and bottom"],"inverted":"no"}]}]})",
        "odd.mp4");
    EXPECT_EQ(facts.width, 0);
    EXPECT_EQ(facts.height, 0);
    EXPECT_FALSE(facts.spherical);
    EXPECT_EQ(facts.stereo, std::nullopt);
    EXPECT_EQ(FilmProbe::Parse(R"({"streams":[{"width":3840,"height":1920}]})", "a.mp4").width, 3840);
    // The only picture of a sound file is its cover, not a video stream.
    EXPECT_THROW(FilmProbe::Parse(R"({"streams":[{"disposition":{"attached_pic":1}}]})", "song.m4a"),
                 std::runtime_error);
}

TEST(FilmProbeParse, TheSoundIsAmbisonicOnlyWhenItsMetadataSaysSo) {
    // Ambisonic sound of order n has (n + 1)² channels: 4 for the first order, 9 for the second.
    // Four channels alone prove nothing, so the layout must say it, and only the first order
    // counts.
    const std::pair<const char*, bool> cases[] = {
        {R"({"codec_type":"audio","channels":4,"channel_layout":"ambisonic 1"})", true},
        {R"({"codec_type":"audio","channels":4,"channel_layout":"4.0"})", false},  // four plain channels
        {R"({"codec_type":"audio","channels":4})", false},
        {R"({"codec_type":"audio","channels":2,"channel_layout":"stereo"})", false},
        {R"({"codec_type":"audio","channels":9,"channel_layout":"ambisonic 2"})", false},  // second order
        {R"({"codec_type":"data","channels":4,"channel_layout":"ambisonic 1"})", false},
    };
    for (const auto& [audio, ambisonic] : cases) {
        // The sound stream comes first, so the probe must choose the picture by the stream's type
        // and not by its position.
        const std::string answer =
            std::string(R"({"streams":[)") + audio + R"(,{"codec_type":"video","width":3840,"height":1920}]})";
        const FilmFacts facts = FilmProbe::Parse(answer, "a.mp4");
        EXPECT_EQ(facts.ambisonic, ambisonic) << audio;
        EXPECT_EQ(facts.width, 3840) << "the video stream after the sound";
    }
    // Sound without any video stream is an error, not a film of size 0.
    EXPECT_THROW(FilmProbe::Parse(R"({"streams":[{"codec_type":"audio","channels":4}]})", "a.mp4"), std::runtime_error);
}

// The container's length as ffprobe writes it (a decimal text); a still picture has none.
TEST(FilmProbeParse, TheLengthIsTheContainersDuration) {
    // 0 stands for an unknown length. It is the result for "N/A", a negative value, a number where
    // a text is expected, a missing member, and a picture format even when that states a duration.
    const std::pair<const char*, double> cases[] = {
        {R"("format_name":"mov,mp4","duration":"12.500000")", 12.5}, {R"("format_name":"mov,mp4","duration":"N/A")", 0},
        {R"("format_name":"mov,mp4","duration":"-3")", 0},           {R"("format_name":"mov,mp4","duration":12)", 0},
        {R"("format_name":"png_pipe","duration":"0.040000")", 0},    {R"("format_name":"mov,mp4")", 0},
    };
    for (const auto& [format, seconds] : cases) {
        const std::string answer =
            std::string(R"({"streams":[{"codec_type":"video","width":64,"height":32}],"format":{)") + format + "}}";
        EXPECT_DOUBLE_EQ(FilmProbe::Parse(answer, "a.mp4").duration, seconds) << format;
    }
}

// The spherical side data as ffprobe writes it; a tiled frame's bounds are the pixels cut off.
TEST(FilmProbeParse, ProjectionOfTheSphericalSideData) {
    // The bounds are added to the 1920 pixels of the frame: 1920 + 960 + 960 = 3840, of which the
    // frame is half, so a half sphere. With bounds of 0 the frame is the whole sphere. 1920 + 200
    // + 300 = 2420 fits neither, and a negative bound is not accepted.
    const std::pair<const char*, std::optional<Projection>> cases[] = {
        {R"("projection":"equirectangular")", Projection::Sphere},
        {R"("projection":"half equirectangular")", Projection::HalfSphere},
        {R"("projection":"fisheye")", Projection::Fisheye},
        {R"("projection":"cubemap","padding":0)", Projection::Cubemap},
        {R"("projection":"tiled equirectangular","bound_left":960,"bound_right":960)", Projection::HalfSphere},
        {R"("projection":"tiled equirectangular","bound_left":0,"bound_right":0)", Projection::Sphere},
        {R"("projection":"tiled equirectangular","bound_left":200,"bound_right":300)", std::nullopt},
        {R"("projection":"tiled equirectangular","bound_left":-4000,"bound_right":0)", std::nullopt},
        {R"("projection":"pyramid")", std::nullopt},
    };
    for (const auto& [members, projection] : cases) {
        const FilmFacts facts = FilmProbe::Parse(
            std::string(
                R"({"streams":[{"width":1920,"height":1920,"side_data_list":[{"side_data_type":"Spherical Mapping",)") +
                members + "}]}]}",
            "sphere.mp4");
        // The film counts as spherical even when its projection is not known, so a caller can tell
        // that from a film without such side data.
        EXPECT_TRUE(facts.spherical) << members;
        EXPECT_EQ(facts.projection, projection) << members;
    }
}

}  // namespace
