// The phone catalog in the phone scene, in process, against a loopback server: the list it
// builds, its filters, the details with their numbers, voting, sharing, playing, quitting and
// deep links.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "catalog/CatalogManagerNoVR.h"
#include "catalog/ContentDetails.h"
#include "catalog/ContentSelectorNoVR.h"
#include "catalog/RendererExtensions.h"
#include "input/InputTarget.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/render/ImageDecoder.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "playback/MediaManager.h"
#include "support/FakeScreenCapture.h"
#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
using Json = nlohmann::ordered_json;

// MEAN runs from 0 to 1 and is shown times five; TOTAL is the number of votes. The counts per star
// value are fixed, three at 0.8 and four at 1, whatever TOTAL says, so a record with TOTAL 0 still
// carries them and only TOTAL and MEAN tell that the film has no votes.
Json Record(int id, const std::string& name, std::vector<std::string> tags, double mean = 0, int total = 0) {
    return Json{{"id", id},
                {"name", name},
                {"type", "VIDEO"},
                {"is360", false},
                {"data", "https://127.0.0.1:1/v/" + std::to_string(id) + ".mp4"},
                {"thumbnail", {{"sizes", {{"medium", "https://127.0.0.1:1/t/" + std::to_string(id) + ".jpg"}}}}},
                {"tags", tags},
                {"info", "About " + name},
                {"ratings", {{"total", total}, {"mean", mean}, {"details", {{"0.8", 3}, {"1", 4}}}}}};
}

// The catalog answer of COUNT films "Film N": every third only in #live, the others in #live and
// #highlights.
LoopbackReply TaggedFilms(int count) {
    // Ids start at 1 because both the tags and the tests' expectations count from there: of 40
    // films 13 are only in #live and 27 are highlights, of 120 films 40 and 80.
    Json contents = Json::array();
    for (int i = 1; i <= count; ++i)
        contents.push_back(
            Record(i, "Film " + std::to_string(i),
                   i % 3 == 0 ? std::vector<std::string>{"#live"} : std::vector<std::string>{"#live", "#highlights"}));
    return LoopbackReply::Json(Json{{"status", "OK"}, {"data", {{"contents", contents}}}}.dump());
}

// Seven records, of which the phone list keeps five: 5 (#book) and 6 (#poster) are left out,
// although 6 is also a highlight. Record 7 carries "verona" only as a tag and "mare" only in its
// title, for the search over both. Adding a record or changing a tag shifts the expected lists and
// the "Content N" object names in the tests below.
Json Catalog() {
    Json contents = Json::array({
        Record(1, "Night Train", {"#live", "#highlights"}, 0.86, 7),
        Record(2, "Verona Mare at Dawn", {"#live"}),
        Record(3, "Alpine Ridge", {"#livevr", "#highlights"}),
        Record(4, "Coral Garden", {"#livevr"}),
        Record(5, "The Book of Rooms", {"#book", "#live"}),
        Record(6, "Alpine poster", {"#poster", "#highlights"}),
        Record(7, "Mare Nostrum", {"#shortfilm", "verona"}),
    });
    // Index 2 is record 3, "Alpine Ridge". These two fields make it the mono 360° film that the
    // play test expects to reach the 360° camera as ViewType::Mono360.
    contents[2]["is360"] = true;
    contents[2]["stereo"] = "NONE";
    return Json{{"status", "OK"}, {"data", {{"contents", contents}}}};
}

// Stand in for the real managers and record the messages they receive, so no film is ever opened.
// Inside this namespace the plain name MediaManager means this probe; the tests write
// ::Quenby::MediaManager where they need the real class and its static m_currentContent.
class MediaManager : public Recorder {};
class Camera360Manager : public Recorder {};

// Gives each test a server with the seven-film catalog, one earlier vote and a vote reply. A test
// may replace a route or set the language first, then calls OpenCatalog, and only after that may
// it use the pointers and the helpers that look into the scene.
class PhoneCatalog : public PlayerSceneFixture {
protected:
    void SetUp() override {
        PlayerSceneFixture::SetUp();
        // Beside the cache folder, not in it. The log is opened before the scene, so that Log()
        // also finds the lines written while the catalog loads.
        m_log = engine.GetFolders().temporaryCache.parent_path() / "test.log";
        Platform::Log::OpenFile(m_log.string());
        server->Route("/", LoopbackReply::Html());
        // The device id given here is the 7 in the paths of the ratings and rate routes below;
        // changing one without the others leaves those requests unanswered by their routes.
        server->Route("/api", LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})"));
        // The user's own earlier vote: 0.6 for film 2, which is three stars of 0.2 each. Film 1
        // has none.
        server->Route("/ws/device/7/ratings",
                      LoopbackReply::Json(R"({"status":"OK","data":[{"content_id":2,"rating":0.6}]})"));
        server->Route("/contents/api", LoopbackReply::Json(Catalog().dump()));
        // The answer to a vote of four stars for film 1: the total goes from 7 to 8 and the count
        // at 0.8 from 3 to 4. It does not repeat the value voted, which the catalog must remember
        // from what it sent.
        server->Route("/ws/device/7/rate",
                      LoopbackReply::Json(R"({"status":"OK","data":{"content_id":1,"ratings":{"total":8,"mean":0.85,)"
                                          R"("details":{"0.2":0,"0.4":0,"0.6":0,"0.8":4,"1":4}}}})"));
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the log goes first, then the scene and what the base
        // fixture holds.
        Platform::Log::CloseFile();
        PlayerSceneFixture::TearDown();
    }

    // Opens the phone scene with probes for the media manager and the 360° camera, and waits for the list.
    void OpenCatalog(const std::function<void()>& beforeCatalog = {}) {
        // The probes are created from the callback that receives the scene, and their pointers
        // kept, so that the tests can count messages. The scene owns them.
        Open(BuildModality::NoVR, [&](Platform::Scene& scene) {
            media = &scene.CreateRoot("MediaManagerProbe").AddComponent<MediaManager>();
            camera360 = &scene.CreateRoot("Camera360ManagerProbe").AddComponent<Camera360Manager>();
        });
        catalog = Object("CatalogManagerNoVR").GetComponent<CatalogManagerNoVR>();
        details = Object("ContentDetails").GetComponent<ContentDetails>();
        // The one moment when the scene is open but the wait for the list has not begun; a deep
        // link activated here arrives before the catalog.
        if (beforeCatalog) beforeCatalog();
        // Waits for the game's state, not the catalog manager's own: it is also reached when the
        // catalog could not be read and the list is empty. A failed assertion returns from this
        // helper only, so the test that called it still runs on.
        ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
        RunFrames(1);
    }
    // The catalog manager's own state, which moves between list, details and film while a test
    // runs; it is separate from the game state that OpenCatalog waits for.
    EntityState CatalogState() { return catalog->GetFSMState(EntityState::_CATALOGMANAGER_State, FSMstate::Current); }
    // The items made so far, in the order of their objects under "Contents", hidden ones included.
    // A film far down a long list may have no item here yet.
    std::vector<ContentSelectorNoVR*> Items() {
        std::vector<ContentSelectorNoVR*> items;
        Platform::SceneObject& root = Object("Contents");
        for (std::size_t i = 0; i < root.ChildCount(); ++i)
            items.push_back(root.Child(i).GetComponent<ContentSelectorNoVR>());
        return items;
    }
    // NAME is the object's name, as in "Content 2 - Alpine Ridge". The number is the place in the
    // list, not the film's id, which is 3 there.
    ContentSelectorNoVR& Item(const std::string& name) { return *Object(name).GetComponent<ContentSelectorNoVR>(); }
    // Names of the items the filter passes, whether or not they are on screen; the filter's flag
    // is set apart from the object's active state.
    std::vector<std::string> Filtered() {
        std::vector<std::string> names;
        for (ContentSelectorNoVR* item : Items())
            if (item->m_visibleByFilter) names.push_back(item->m_name);
        return names;
    }
    // Calls the click callback directly, without a touch or a hit test, so it also works on a
    // button that is hidden or under a panel. The frame afterwards lets the scene take up the
    // change.
    void Click(const std::string& name) {
        Object(name).GetComponent<InputTarget>()->Callback_OnClick();
        RunFrames(1);
    }
    // Entry 0 is star 1, so a vote of 0.6 reads true, true, true, false, false.
    std::vector<bool> LitStars() {
        std::vector<bool> lit;
        for (int i = 1; i <= 5; ++i) lit.push_back(Object("StarOn" + std::to_string(i)).ActiveSelf());
        return lit;
    }
    // Reads the log anew at each call while it is still open for writing, so the text holds what
    // was logged up to now.
    std::string Log() {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Null until OpenCatalog has run, and not owned: they point to components of the open scene.
    CatalogManagerNoVR* catalog = nullptr;
    ContentDetails* details = nullptr;
    MediaManager* media = nullptr;
    Camera360Manager* camera360 = nullptr;

private:
    std::filesystem::path m_log;
};

// The start filter is the highlights tag. Highlights come first in the list whatever their id, so
// "Alpine Ridge", id 3, is item 2 and "Verona Mare at Dawn", id 2, is item 3.
TEST_F(PhoneCatalog, BuildsHighlightsFirstSkipsTheRoomOnlyRecordsAndShowsTheHighlights) {
    OpenCatalog();
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
    EXPECT_THAT(Filtered(), ElementsAre("Night Train", "Alpine Ridge"));
    EXPECT_TRUE(Visible(Object("Content 1 - Night Train")));
    EXPECT_TRUE(Object("btnTag#highlights").Find("Selection")->ActiveSelf());
    EXPECT_FALSE(Object("TitleRich").ActiveSelf());
    EXPECT_EQ(Label("Title").text, "Night Train");
    // Every film once the filter passes all (items are made as they come on screen).
    catalog->ShowContents("", false, true, true);
    RunFrames(1);
    std::vector<std::string> names;
    for (ContentSelectorNoVR* item : Items()) names.push_back(item->Object().Name());
    EXPECT_THAT(names,
                ElementsAre("Content 1 - Night Train", "Content 2 - Alpine Ridge", "Content 3 - Verona Mare at Dawn",
                            "Content 4 - Coral Garden", "Content 5 - Mare Nostrum"));
    // Going back to a narrower filter hides the items already made and does not remove them: item
    // 3 can still be found by name and is inactive.
    Click("btnTag#highlights");
    RunFrames(1);
    EXPECT_FALSE(Object("Content 3 - Verona Mare at Dawn").ActiveSelf());
}

// One call of ShowContents made while the highlights filter is on. CHANGED is the value the call
// must return, SHOWN the titles that pass afterwards, in list order.
struct Filter {
    const char* name;
    const char* search;
    bool wholeWord;
    bool includeTitle;
    bool changed;
    std::vector<std::string> shown;
};
// GoogleTest finds this overload by the argument's type and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Filter& c, std::ostream* out) { *out << c.name; }

// The words of a search may be found in different places: "Mare Nostrum" has "mare" in its title
// and "verona" in a tag. A substring "LIVE" also takes in #livevr, while the whole word "#live"
// does not. A text of spaces alone is refused and leaves the highlights on, but an empty text is a
// filter of its own that passes all five films.
const Filter kFilters[] = {
    {"TwoWordsOverTagsAndTitles", "verona mare", false, true, true, {"Verona Mare at Dawn", "Mare Nostrum"}},
    {"SubstringIgnoringCase",
     "LIVE",
     false,
     true,
     true,
     {"Night Train", "Alpine Ridge", "Verona Mare at Dawn", "Coral Garden"}},
    {"WholeTag", "#live", true, false, true, {"Night Train", "Verona Mare at Dawn"}},
    {"NoMatch", "zebra", false, true, true, {}},
    {"OnlySpaces", "   ", false, true, false, {"Night Train", "Alpine Ridge"}},
    {"EmptyShowsEverything",
     "",
     false,
     true,
     true,
     {"Night Train", "Alpine Ridge", "Verona Mare at Dawn", "Coral Garden", "Mare Nostrum"}},
};

class PhoneCatalogFilter : public PhoneCatalog, public ::testing::WithParamInterface<Filter> {};

TEST_P(PhoneCatalogFilter, ShowsTheMatchingItemsInOneColumn) {
    const Filter& c = GetParam();
    OpenCatalog();
    EXPECT_EQ(catalog->ShowContents(c.search, c.wholeWord, c.includeTitle, true), c.changed);
    EXPECT_THAT(Filtered(), ::testing::ElementsAreArray(c.shown));
    // The matches close up from the top, and the list ends just below the last.
    float y = -catalog->m_contentTop;
    // Items that do not pass are skipped without leaving a gap. With top T and row height H the
    // matches stand at -T, -T - H and so on, which leaves y at -T - nH after n matches; with no
    // match it stays at -T.
    for (ContentSelectorNoVR* item : Items())
        if (item->m_visibleByFilter) {
            EXPECT_FLOAT_EQ(item->GetTransform().LocalPosition().y, y) << item->m_name;
            y -= catalog->m_contentHeigth;
        }
    // The container's lower edge must be where the next row would begin, or the list would scroll
    // past its last match or stop before it.
    EXPECT_FLOAT_EQ(Object("Contents").GetComponent<Platform::RectTransform>()->offsetMin->y, y);
    RunFrames(1);
    // Comparing active state with the filter alone is enough here because the five rows at most
    // all fit on the screen; the scrolling tests below also have to ask whether a row is visible.
    for (ContentSelectorNoVR* item : Items()) EXPECT_EQ(item->Object().ActiveSelf(), item->m_visibleByFilter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneCatalogFilter, ::testing::ValuesIn(kFilters), CaseName());

TEST_F(PhoneCatalog, AnOlderFormatCatalogFailsAtItsFirstRecordAndMakesNoItem) {
    Json older = Catalog();
    // Turns each tag list into one string. The first such record fails the whole catalog, so the
    // records after it make no items either.
    for (Json& record : older["data"]["contents"]) record["tags"] = "#live #highlights";
    // Replaces the route from SetUp. It must come before OpenCatalog, during which the catalog is
    // fetched.
    server->Route("/contents/api", LoopbackReply::Json(older.dump()));
    OpenCatalog();
    EXPECT_TRUE(Items().empty());
    EXPECT_THAT(Log(), HasSubstr("content record 1: \"tags\" is a JSON string, not an array"));
    // The game has reached catalog navigation, since OpenCatalog returned, yet the catalog manager
    // has not entered its own navigation state.
    EXPECT_NE(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
}

// The list looks only near the items that were on screen: wherever it is scrolled to, and after a
// filter change, exactly the items on screen that the filter passes are shown.
TEST_F(PhoneCatalog, WhileTheListScrollsExactlyTheItemsOnScreenThatTheFilterPassesAreShown) {
    server->Route("/contents/api", TaggedFilms(40));
    OpenCatalog();
    float wheel = 0;
    // Captures the local wheel by reference and reads it at each sampling, so scroll() steers it
    // by assigning a value. The sampler must therefore be taken off before the test returns.
    engine.SetInputSampler([&](Platform::Engine& e) { e.GetInput().AddScrollWheel(wheel); });
    auto expectShown = [&](const std::string& where) {
        std::size_t shown = 0;
        for (ContentSelectorNoVR* item : Items()) {
            // Worked out from the item's rectangle, apart from the active state it is compared
            // with, so both a row left hidden and a row left showing are caught.
            const bool expected =
                item->m_visibleByFilter && RendererExtensions::IsVisibleFrom(*item->m_rectTransform.Get(), nullptr);
            EXPECT_EQ(item->Object().ActiveSelf(), expected) << where << ": " << item->m_name;
            shown += expected;
        }
        // Without this a list scrolled into emptiness, where nothing is expected and nothing
        // shown, would pass.
        EXPECT_GT(shown, 0u) << where;
    };
    auto scroll = [&](float notches, int frames) {
        wheel = notches;
        RunFrames(frames);
        wheel = 0;
        RunFrames(2);  // the list stands still, the step after it has seen where
    };
    for (int step = 1; step <= 12; ++step) {
        scroll(-1, 4);
        expectShown("down, step " + std::to_string(step));
    }
    // All forty films carry #live, so the filter now passes the 13 that the highlights left out
    // too, and this happens while the list is scrolled down.
    catalog->ShowContents("#live", true, false, true);
    RunFrames(1);
    expectShown("filter changed");
    for (int step = 1; step <= 12; ++step) {
        // Three frames a step against four on the way down, so 36 notches up against 48 down.
        scroll(1, 3);
        expectShown("up, step " + std::to_string(step));
    }
    engine.SetInputSampler(nullptr);
}

// Items are made as their rows come near the screen. Wherever the list stands, filtered or not,
// the screen shows exactly the films whose rows fall on it, in the list's order and each with its
// own title, id and thumbnail; a tap opens the film under it, and Back returns to the same place.
TEST_F(PhoneCatalog, ItemsScrolledInShowTheirOwnFilmsAndATapOpensTheFilmUnderIt) {
    server->Route("/contents/api", TaggedFilms(120));
    OpenCatalog();
    // The list's order: the highlights first, then the others, each in the catalog's order.
    std::vector<int> rows;
    // The expected order, computed without the catalog: 1, 2, 4, 5 up to 119 for the highlights,
    // then 3, 6, 9 up to 120. The inner loop runs twice over all ids and each pass takes one
    // group.
    for (bool highlights : {true, false})
        for (int i = 1; i <= 120; ++i)
            if ((i % 3 != 0) == highlights) rows.push_back(i);
    auto listed = [&](const std::function<bool(int)>& passes) {
        std::vector<int> films;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(films), passes);
        return films;
    };
    const float screenHeight = static_cast<float>(engine.GetDevice().screenHeight);
    // One active row. Screen y grows upwards, so top is greater than bottom. The film's id and the
    // edges are copied, so they can still be compared after the list has been left and shown
    // again.
    struct Shown {
        int film;
        float top, bottom;
        ContentSelectorNoVR* item;
    };
    auto shownNow = [&] {
        std::vector<Shown> shown;
        for (ContentSelectorNoVR* item : Items()) {
            if (!item->Object().ActiveSelf()) continue;
            const auto corners = item->m_rectTransform->WorldCorners();
            shown.push_back({item->m_id, corners[1].y, corners[0].y, item});
        }
        // Topmost row first, since the order of the objects need not be the order on screen.
        std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.top > b.top; });
        return shown;
    };
    // From the rows shown, where every listed row falls: the ones on screen must be the ones shown.
    auto expectScreen = [&](const std::string& where, const std::vector<int>& films) {
        SCOPED_TRACE(where);
        const std::vector<Shown> shown = shownNow();
        // Two rows are needed to measure the distance between them. In this lambda a failed
        // assertion leaves only the lambda.
        ASSERT_GE(shown.size(), 2u);
        // The film's row in the filtered list, or films.size() if it is not there, which the next
        // assertion catches: a film that the filter should have kept out.
        const auto at = [&](int film) { return std::find(films.begin(), films.end(), film) - films.begin(); };
        const auto first = at(shown[0].film);
        ASSERT_LT(first, static_cast<std::ptrdiff_t>(films.size()));
        // Pitch is the distance from one row's top to the next, height the row's own; they differ
        // if there is a gap between rows.
        const float pitch = shown[0].top - shown[1].top, height = shown[0].top - shown[0].bottom;
        std::vector<int> expected, actual;
        // Places each listed row from the topmost one shown. Say that is row 10 with its top at
        // 1900, pitch 200, height 180 and screen height 1920: row 12 has its top at 1500 and is
        // expected; row 9 has its top at 2100 and its bottom at 1920, so it only touches the edge
        // and is not.
        for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(films.size()); ++k) {
            const float top = shown[0].top - static_cast<float>(k - first) * pitch;
            if (top > 0 && top - height < screenHeight) expected.push_back(films[static_cast<std::size_t>(k)]);
        }
        for (const Shown& s : shown) {
            actual.push_back(s.film);
            const std::string name = "Film " + std::to_string(s.film);
            // The title, name and thumbnail must all belong to the id the item carries; an item
            // that took a new id but kept another film's text or picture fails here. The thumbnail
            // of film 12 is "12.jpg", the end of its address in Record.
            EXPECT_EQ(s.item->m_txtTitleSimple->text, name);
            EXPECT_EQ(s.item->m_name, name);
            EXPECT_EQ(s.item->m_thumbFileName, std::to_string(s.film) + ".jpg") << name;
        }
        // Compares whole sequences, so a missing row, an extra one and two in the wrong order all
        // fail.
        EXPECT_EQ(actual, expected);
    };
    // Here the sampler holds its own copy of NOTCHES and is removed after the turn; the two frames
    // without input let the list come to rest before it is measured.
    auto scroll = [&](float notches, int frames) {
        engine.SetInputSampler([=](Platform::Engine& e) { e.GetInput().AddScrollWheel(notches); });
        RunFrames(frames);
        engine.SetInputSampler(nullptr);
        RunFrames(2);
    };
    struct Case {
        const char* filter;  // a tag button, or a search text after "?"
        float notches;
        int frames;
        std::function<bool(int)> passes;
    };
    // The cases run one after another in the same scene, so each filter is applied to the list as
    // the last case left it. In the search "film 1" both words must be found, but not side by
    // side: "Film 21" passes and "Film 20" does not, though each has "film" in its title.
    const Case cases[] = {
        {"btnTag#highlights", -1, 30, [](int i) { return i % 3 != 0; }},
        {"btnTag#live", -1, 90, [](int) { return true; }},
        {"btnTag#live", -6, 200, [](int) { return true; }},  // fast, to the end
        {"?film 1", -1, 6, [](int i) { return std::to_string(i).find('1') != std::string::npos; }},
        {"btnTag#live", 6, 200, [](int) { return true; }},  // back to the top
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.filter) + " scrolled " + std::to_string(c.notches * c.frames);
        // The character after "?" is where the search text begins; other cases name a tag button.
        if (c.filter[0] == '?')
            catalog->Callback_SearchFieldValueChanged(c.filter + 1);
        else
            Click(c.filter);
        RunFrames(1);
        scroll(c.notches, c.frames);
        const std::vector<int> films = listed(c.passes);
        expectScreen(where, films);

        const std::vector<Shown> shown = shownNow();
        ASSERT_FALSE(shown.empty()) << where;
        // A row from the middle, as those at the ends may be partly off the screen and their
        // centre with them. Of nine rows it is the fifth.
        const Shown& middle = shown[shown.size() / 2];
        const auto corners = middle.item->m_rectTransform->WorldCorners();
        const Platform::Vec2 point{(corners[0].x + corners[2].x) / 2, (middle.top + middle.bottom) / 2};
        // A real tap, unlike Click: a finger goes down and up at the same point in two successive
        // frames, so the hit test has to find the item lying there.
        for (Platform::TouchPhase phase : {Platform::TouchPhase::Began, Platform::TouchPhase::Ended}) {
            engine.SetInputSampler([=](Platform::Engine& e) { e.GetInput().SetTouch(0, point, phase); });
            RunFrames(1);
        }
        engine.SetInputSampler(nullptr);
        RunFrames(1);
        EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_ContentDetails) << where;
        EXPECT_EQ(Label("txtDetailsTitle").text, "Film " + std::to_string(middle.film)) << where;
        Click("btnBack");
        RunFrames(1);
        EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation) << where;
        const std::vector<Shown> back = shownNow();
        ASSERT_FALSE(back.empty()) << where;
        // The same film at the same height proves that the scroll position was kept exactly, not
        // just to the nearest row.
        EXPECT_EQ(back.front().film, shown.front().film) << where << ", after Back";
        EXPECT_FLOAT_EQ(back.front().top, shown.front().top) << where << ", after Back";
    }
}

TEST_F(PhoneCatalog, TheSearchFieldFiltersAndTheTagButtonsAreDeselected) {
    OpenCatalog();
    Click("btnSearch");
    EXPECT_TRUE(Object("PanelSearch").ActiveSelf());
    auto* field = Object("inpSearch").GetComponent<Platform::InputField>();
    EXPECT_TRUE(field->IsFocused()) << "the field the search button shows takes the keyboard";
    // Typing filters at once, with no confirmation and no frame in between.
    field->Type("coral");
    EXPECT_THAT(Filtered(), ElementsAre("Coral Garden"));
    EXPECT_FALSE(Object("btnTag#highlights").Find("Selection")->ActiveSelf());
    // Losing the keyboard closes the panel only when the field is empty; with "coral" in it the
    // panel stays, as the end of this test shows for the other case.
    field->DeactivateInputField();
    EXPECT_TRUE(Visible(Object("PanelSearch"))) << "the filtering text stays on screen";
    EXPECT_EQ(Label("txtSearch").text, "coral");
    EXPECT_TRUE(Object("SearchHighlight").ActiveSelf());
    EXPECT_FALSE(Object("txtNoMatch").ActiveSelf());
    field->SetValue("zebra");
    EXPECT_THAT(Filtered(), ::testing::IsEmpty());
    EXPECT_TRUE(Visible(Object("txtNoMatch")));
    EXPECT_EQ(Label("txtNoMatch").text, "Nessun film corrisponde a \"zebra\"");  // in the language on screen
    // An emptied field shows every film again.
    field->SetValue("");
    // Five, not seven: the #book and #poster records never became part of the list.
    EXPECT_EQ(Filtered().size(), 5u);
    EXPECT_FALSE(Object("txtNoMatch").ActiveSelf());
    field->ActivateInputField();
    field->DeactivateInputField();
    EXPECT_FALSE(Object("PanelSearch").ActiveSelf()) << "nothing left to show";
}

TEST_F(PhoneCatalog, ATagButtonReplacesTheSearch) {
    OpenCatalog();
    Click("btnSearch");
    auto* field = Object("inpSearch").GetComponent<Platform::InputField>();
    field->SetValue("zebra");
    Click("btnTag#live");
    // Emptying the field by itself shows all five films, as in the test before; the tag's filter
    // must still hold after the field is cleared, which the next check proves.
    EXPECT_EQ(field->Value(), "");
    EXPECT_THAT(Filtered(), ElementsAre("Night Train", "Verona Mare at Dawn"));
    EXPECT_FALSE(Object("txtNoMatch").ActiveSelf());
}

TEST_F(PhoneCatalog, TheBackKeyStopsTheFilmLeavesTheDetailsAndAsksToQuit) {
    OpenCatalog();
    // Presses the key for one frame only, so that it counts as one press, and then gives the quit
    // panel thirty frames to appear or go.
    auto back = [&] {
        engine.SetInputSampler([](Platform::Engine& e) { e.GetInput().PressBack(); });
        RunFrames(1);
        engine.SetInputSampler(nullptr);
        RunFrames(30);
    };
    back();
    EXPECT_TRUE(Visible(Object("PanelQuit")));
    back();
    EXPECT_FALSE(Visible(Object("PanelQuit")));

    Click("Content 2 - Alpine Ridge");
    ::Quenby::MediaManager::m_currentContent = Item("Content 2 - Alpine Ridge").GetHandle<ContentSelector>();
    // The probe plays nothing, so the test sends what the media manager would report. The current
    // content is set first, because the film's start is handled with it.
    EntityDB::SendMessage("CatalogManagerNoVR", "", EntityMessage::MEDIAMANAGER_VideoStarted);
    ASSERT_EQ(CatalogState(), EntityState::CATALOGMANAGER_WatchingContent);
    back();
    // Back only asks for the stop. The catalog goes on watching until the message that the film
    // has ended arrives, and then shows the details again.
    EXPECT_EQ(media->Count(EntityMessage::GENERIC_Stop), 1u);
    EntityDB::SendMessage("CatalogManagerNoVR", "", EntityMessage::MEDIAMANAGER_VideoEnded);
    ASSERT_EQ(CatalogState(), EntityState::CATALOGMANAGER_ContentDetails);
    back();
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
    EXPECT_EQ(media->Count(EntityMessage::GENERIC_Stop), 1u) << "no film was opening";
}

TEST_F(PhoneCatalog, TheClearButtonInTheSearchFieldEmptiesIt) {
    OpenCatalog();
    Click("btnSearch");
    auto* field = Object("inpSearch").GetComponent<Platform::InputField>();
    field->ActivateInputField();
    field->Type("coral");
    // Pressed through its Button component, as Click would go through an InputTarget.
    Object("btnClearSearch").GetComponent<Platform::Button>()->OnPointerClick();
    EXPECT_EQ(field->Value(), "");
}

TEST_F(PhoneCatalog, AnItemOpensItsDetailsAndBackKeepsTheFilter) {
    OpenCatalog();
    Click("btnTag#live");
    Click("Content 1 - Night Train");
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_ContentDetails);
    EXPECT_TRUE(details->Object().ActiveSelf());
    EXPECT_FALSE(Object("Contents").ActiveSelf());
    EXPECT_EQ(Label("txtDetailsTitle").text, "Night Train");
    EXPECT_EQ(Label("txtDetailsInfo").text, "About Night Train");
    // 0.86 of five is 4.3, written with a decimal comma.
    EXPECT_EQ(Label("txtDetailsRating").text, "4,3<size=35>/5</size>");
    EXPECT_EQ(Label("txtDetailsNumVotes").text, "7");
    std::vector<std::string> perStar;
    for (int i = 1; i <= 5; ++i) perStar.push_back(Label("txtVotes" + std::to_string(i)).text);
    // The record has counts only for 0.8 and 1, which are stars 4 and 5; the values it does not
    // mention read "0".
    EXPECT_THAT(perStar, ElementsAre("0", "0", "0", "3", "4"));
    // Each star value's bar is as long as its share of the votes.
    std::vector<float> shares;
    for (int i = 1; i <= 5; ++i)
        shares.push_back(Object("VoteShare" + std::to_string(i)).GetComponent<Platform::Image>()->fillAmount);
    // Shares are of the seven votes together, so the bars of stars 4 and 5 add up to a full one.
    EXPECT_THAT(shares, ElementsAre(0, 0, 0, FloatEq(3.0f / 7), FloatEq(4.0f / 7)));
    Click("btnBack");
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
    EXPECT_THAT(Filtered(), ElementsAre("Night Train", "Verona Mare at Dawn"));
}

// The star beside the mean is lit only for a film with votes; the panel is shared, so a film
// without votes after one with votes must put it out again.
TEST_F(PhoneCatalog, TheRatingStarIsLitOnlyForAFilmWithVotes) {
    OpenCatalog();
    Click("btnTag#live");
    // Film 2 has a total of 0 but still carries counts per star in its record, so the star has to
    // follow the total or the mean. The third visit checks that it is lit again after being put
    // out.
    const std::pair<const char*, bool> films[] = {{"Content 1 - Night Train", true},
                                                  {"Content 3 - Verona Mare at Dawn", false},
                                                  {"Content 1 - Night Train", true}};
    for (const auto& [film, lit] : films) {
        SCOPED_TRACE(film);
        Click(film);
        EXPECT_EQ(Visible(Object("lblRatingStar")), lit);
        EXPECT_EQ(Visible(Object("lblRatingStarOff")), !lit);
        Click("btnBack");
    }
}

TEST(ContentDetailsText, MeanOutOfFive) {
    // Rounded to one decimal, and a whole number drops it: 0.8 gives 4, not 4,0. The function is
    // static, so no scene is needed.
    EXPECT_EQ(ContentDetails::RatingText(0.86f), "4,3<size=35>/5</size>");
    EXPECT_EQ(ContentDetails::RatingText(0.8f), "4<size=35>/5</size>");
    EXPECT_EQ(ContentDetails::RatingText(0), "0<size=35>/5</size>");
    EXPECT_EQ(ContentDetails::RatingText(1), "5<size=35>/5</size>");
}

TEST_F(PhoneCatalog, TheVotePanelShowsTheOwnVoteAndAStarTapVotes) {
    OpenCatalog();
    Click("btnTag#live");
    Click("Content 3 - Verona Mare at Dawn");
    Click("btnVote");
    EXPECT_THAT(LitStars(), ElementsAre(true, true, true, false, false));  // its own 0.6
    EXPECT_TRUE(Object("txtThanksForVoting").ActiveSelf());
    Click("btnCloseVote");

    Click("btnBack");
    Click("Content 1 - Night Train");
    Click("btnVote");
    // Film 1 has no vote of the user's own yet: the three stars of film 2 must be cleared and the
    // thanks hidden again in the shared panel.
    EXPECT_THAT(LitStars(), ElementsAre(false, false, false, false, false));
    EXPECT_FALSE(Object("txtThanksForVoting").ActiveSelf());
    Click("btnStar4");
    // The count turns from 7 to 8 only with the server's reply, so the checks after this wait see
    // the state after the reply.
    ASSERT_TRUE(PumpUntil([&] { return Label("txtDetailsNumVotes").text == "8"; }));
    EXPECT_THAT(LitStars(), ElementsAre(true, true, true, true, false));
    // Four stars are sent as 4 × 0.2 = 0.8. The vote must be the last request received; parsing
    // both sides leaves spacing out of the comparison.
    EXPECT_EQ(Json::parse(server->Requests().back().form.at("JSON")), Json::parse(R"({"content_id":1,"rating":0.8})"));
    // The new mean 0.85 is 4.25 and rounds to the same text as before the vote, so it is the
    // counts that show the update.
    EXPECT_EQ(Label("txtDetailsRating").text, "4,3<size=35>/5</size>");
    EXPECT_EQ(Label("txtVotes4").text, "4");
    EXPECT_TRUE(Object("txtThanksForVoting").ActiveSelf());
    // Ratings are kept by content id, with the value that was sent.
    EXPECT_FLOAT_EQ(GeneralData::myRatings->at(1), 0.8f);
}

TEST_F(PhoneCatalog, AVoteRepliedAfterAnotherFilmsPanelOpenedKeepsTheStarsSent) {
    server->Route("/ws/device/7/rate", LoopbackReply::Json("{}").Held());  // the reply comes below
    OpenCatalog();
    Click("btnTag#live");
    Click("Content 1 - Night Train");
    Click("btnVote");
    Click("btnStar4");
    Click("btnCloseVote");
    Click("btnBack");
    Click("Content 3 - Verona Mare at Dawn");
    Click("btnVote");  // lights its own three stars
    // Delivers film 1's reply by hand while film 2's panel is open. The reply names the film but
    // not the vote, so the 0.8 stored for film 1 must be the value sent, not the three stars lit
    // now, and nothing of it may appear on film 2's panel.
    details->HttpCallback(RemoteCallId::SendMyVote,
                          R"({"status":"OK","data":{"content_id":1,"ratings":{"total":8,"mean":0.85,)"
                          R"("details":{"0.2":0,"0.4":0,"0.6":0,"0.8":4,"1":4}}}})",
                          "");
    EXPECT_FLOAT_EQ(GeneralData::myRatings->at(1), 0.8f);
    EXPECT_FLOAT_EQ(GeneralData::myRatings->at(2), 0.6f);
    EXPECT_THAT(LitStars(), ElementsAre(true, true, true, false, false));
    EXPECT_EQ(Label("txtDetailsTitle").text, "Verona Mare at Dawn");
    // Lets the held request finish before the server is taken down.
    server->Release();
}

TEST_F(PhoneCatalog, ShareWritesTheTopOfTheScreenAndPutsTheTextOnTheClipboard) {
    FakeScreenCapture capture(1080, 1920);
    // The engine keeps a pointer to this local, so it is set back to null below before the test
    // can end.
    engine.SetScreenCapture(&capture);
    OpenCatalog();
    Click("btnTag#live");
    Click("Content 1 - Night Train");
    Click("btnShare");
    RunFrames(2);
    engine.SetScreenCapture(nullptr);

    std::filesystem::path file = engine.GetFolders().temporaryCache / "screenshot.png";
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Platform::DecodedImage png = Platform::ImageDecoder::Decode(bytes);
    ASSERT_TRUE(png.texture) << png.error;
    EXPECT_EQ(png.texture->Width(), 1080);
    EXPECT_EQ(png.texture->Height(), 662);
    // Its bottom row is row 1920 - 662 of the screen, its top row the screen's top.
    EXPECT_EQ(png.texture->GetPixel(5, 0), FakeScreenCapture::PixelAt(5, 1920 - 662));
    // Pixel rows count from the bottom in both pictures: row 661 of the file is 1920 - 662 + 661 =
    // 1919, the last row of the screen.
    EXPECT_EQ(png.texture->GetPixel(300, 661), FakeScreenCapture::PixelAt(300, 1919));
    EXPECT_EQ(engine.GetClipboard().GetText(), "Scarica la app Sorvane https://sorvane.example/app");
    EXPECT_TRUE(Object("btnPlay").ActiveSelf());
    // A copy stays in the pictures folder, and the notice says where.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(engine.GetFolders().pictures))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_THAT(kept[0].filename().string(), ::testing::MatchesRegex(R"(quenby-[0-9]{8}-[0-9]{6}\.png)"));
    // Equal sizes stand for an equal copy of the picture that was shared.
    EXPECT_EQ(std::filesystem::file_size(kept[0]), std::filesystem::file_size(file));
    EXPECT_EQ(Label("txtMessages").text, GeneralData::GetLocalizedString("msg_picture_saved") + kept[0].string());
    // If the lookup gave back the key for want of a text, the check above would compare the key
    // with itself and pass; this one would not.
    EXPECT_NE(Label("txtMessages").text, "msg_picture_saved" + kept[0].string()) << "no text for the notice";
    EXPECT_THAT(Log(), HasSubstr("Callback_FinishedSharing Completed\n"));
}

TEST_F(PhoneCatalog, ShareWithoutARendererFailsAndSaysSo) {
    OpenCatalog();
    Click("btnTag#live");
    Click("Content 1 - Night Train");
    Click("btnShare");
    RunFrames(2);
    // No capture is set here, so there is no picture to share. The failure must leave neither a
    // file nor a text on the clipboard, and the details must be usable again.
    EXPECT_FALSE(std::filesystem::exists(engine.GetFolders().temporaryCache / "screenshot.png"));
    EXPECT_EQ(engine.GetClipboard().GetText(), "");
    EXPECT_TRUE(Object("btnPlay").ActiveSelf());
    EXPECT_THAT(Log(), HasSubstr("no renderer reads the screen's pixels"));
    EXPECT_THAT(Log(), HasSubstr("Callback_FinishedSharing Failed\n"));
}

TEST_F(PhoneCatalog, PlayTurnsToLandscapeAndStartsThe360CameraUntilTheEnd) {
    OpenCatalog();
    Click("btnTag#livevr");
    Click("Content 2 - Alpine Ridge");
    Click("btnPlay");
    ASSERT_EQ(media->Count(EntityMessage::GENERIC_Play), 1u);
    // The message carries the item itself, by which the media manager learns what to play.
    EXPECT_EQ(media->received.back().data.AsEntity<ContentSelectorNoVR>(), &Item("Content 2 - Alpine Ridge"));
    EXPECT_THAT(Log(), HasSubstr("Play: Alpine Ridge\n"));

    // What the media manager does when the film starts.
    ::Quenby::MediaManager::m_currentContent = Item("Content 2 - Alpine Ridge").GetHandle<ContentSelector>();
    EntityDB::SendMessage("CatalogManagerNoVR", "", EntityMessage::MEDIAMANAGER_VideoStarted);
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_WatchingContent);
    EXPECT_EQ(engine.GetScreen().orientation, Platform::ScreenOrientation::LandscapeLeft);
    ASSERT_EQ(camera360->Count(EntityMessage::GENERIC_Activate), 1u);
    // The view type comes from the record's "is360" and "stereo" fields.
    EXPECT_EQ(camera360->received.back().data.As<ViewType>(), ViewType::Mono360);
    EXPECT_FALSE(Object("CanvasCatalog").ActiveSelf());
    auto* listener = Object("Main Camera").GetComponent<Platform::AudioListener>();
    EXPECT_FALSE(listener->Enabled());

    // A second play request while watching is only logged.
    Click("btnPlay");
    // The button's canvas is hidden by now, but Click reaches it all the same; the count must not
    // grow.
    EXPECT_EQ(media->Count(EntityMessage::GENERIC_Play), 1u);

    // The end has to undo each change made at the start: orientation, camera, audio listener and
    // canvas.
    EntityDB::SendMessage("CatalogManagerNoVR", "", EntityMessage::MEDIAMANAGER_VideoEnded);
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_ContentDetails);
    EXPECT_EQ(engine.GetScreen().orientation, Platform::ScreenOrientation::Portrait);
    EXPECT_EQ(camera360->Count(EntityMessage::GENERIC_Deactivate), 1u);
    EXPECT_TRUE(listener->Enabled());
    EXPECT_TRUE(Object("CanvasCatalog").ActiveSelf());
    EXPECT_EQ(Label("txtDetailsTitle").text, "Alpine Ridge");
}

TEST_F(PhoneCatalog, TheQuitPanelAsksAndEndsTheApplication) {
    OpenCatalog();
    Click("btnExit");
    RunFrames(30);
    EXPECT_TRUE(Visible(Object("PanelQuit")));
    Click("btnCancelQuit");
    RunFrames(30);
    EXPECT_FALSE(Visible(Object("PanelQuit")));
    Click("btnExit");
    Click("btnQuitConfirm");
    // Only the request is recorded, so the test process goes on.
    EXPECT_TRUE(engine.QuitRequested());
}

// With OPENED set, the details must show that title and LINE is not looked at; with OPENED null,
// the list must stay and LINE must be in the log.
struct Link {
    const char* name;
    const char* url;
    bool beforeCatalog;
    const char* opened;  // the title shown in the details, or none
    const char* line;
};
void PrintTo(const Link& c, std::ostream* out) { *out << c.name; }

// Id 5 is in the server's answer but not in the phone list, so its link is refused with the same
// words as id 99, which is nowhere. A link that cannot be read has a message of its own.
const Link kLinks[] = {
    {"WhileRunning", "quenby://content?id=4", false, "Coral Garden", ""},
    {"BeforeTheCatalog", "quenby://content?id=3", true, "Alpine Ridge", ""},
    {"NoSuchContent", "quenby://content?id=99", false, nullptr,
     "deep link: no content with id 99 in the catalog; link ignored"},
    {"RoomOnlyContent", "quenby://content?id=5", false, nullptr,
     "deep link: no content with id 5 in the catalog; link ignored"},
    {"NotAnId", "quenby://content?id=x", false, nullptr, "is not a quenby://content?id=N link; link ignored"},
};

class PhoneCatalogLink : public PhoneCatalog, public ::testing::WithParamInterface<Link> {};

TEST_F(PhoneCatalog, ALinkOverOpenDetailsStillLeadsBackToTheList) {
    OpenCatalog();
    Click("Content 1 - Night Train");
    engine.GetDeepLinks().Activate("quenby://content?id=4");
    RunFrames(1);
    EXPECT_EQ(Label("txtDetailsTitle").text, "Coral Garden");
    // One step back leads to the list, not to the film whose details the link replaced.
    Click("btnBack");
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
}

TEST_F(PhoneCatalog, ALinkDuringAFilmWaitsForItsEnd) {
    OpenCatalog();
    Click("Content 2 - Alpine Ridge");
    ::Quenby::MediaManager::m_currentContent = Item("Content 2 - Alpine Ridge").GetHandle<ContentSelector>();
    EntityDB::SendMessage("CatalogManagerNoVR", "", EntityMessage::MEDIAMANAGER_VideoStarted);
    engine.GetDeepLinks().Activate("quenby://content?id=4");
    RunFrames(1);
    // The link is kept, not dropped: the film goes on, and when it ends the details are those of
    // the link's film instead of the one just watched.
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_WatchingContent);
    EntityDB::SendMessage("CatalogManagerNoVR", "", EntityMessage::MEDIAMANAGER_VideoEnded);
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_ContentDetails);
    EXPECT_EQ(Label("txtDetailsTitle").text, "Coral Garden");
    Click("btnBack");
    EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
}

TEST_P(PhoneCatalogLink, OpensTheDetailsOfItsContent) {
    const Link& c = GetParam();
    OpenCatalog([&] {
        if (c.beforeCatalog) engine.GetDeepLinks().Activate(c.url);
    });
    // A link sent before the catalog needs no frame of its own, since OpenCatalog has already run
    // until the list was there.
    if (!c.beforeCatalog) {
        engine.GetDeepLinks().Activate(c.url);
        RunFrames(1);
    }
    if (c.opened) {
        EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_ContentDetails);
        EXPECT_EQ(Label("txtDetailsTitle").text, c.opened);
    } else {
        EXPECT_EQ(CatalogState(), EntityState::CATALOGMANAGER_Navigation);
        EXPECT_THAT(Log(), HasSubstr(c.line));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneCatalogLink, ::testing::ValuesIn(kLinks), CaseName());

// The texts of the ratings and vote panels in the language on screen.
struct PanelLanguage {
    // NAME labels the case; LANGUAGE is the code given to GeneralData.
    const char* name;
    const char* language;
    std::vector<std::pair<std::string, std::string>> texts;  // label, its text
};
void PrintTo(const PanelLanguage& c, std::ostream* out) { *out << c.name; }

const PanelLanguage kPanelLanguages[] = {
    {"Italian",
     "it",
     {{"lbl_ratings_title", "Valutazioni"},
      {"lbl_votes", "voti"},
      {"lbl_vote_title", "Il tuo voto"},
      {"txtThanksForVoting", "Grazie per il tuo voto"}}},
    {"English",
     "en",
     {{"lbl_ratings_title", "Ratings"},
      {"lbl_votes", "votes"},
      {"lbl_vote_title", "Your vote"},
      {"txtThanksForVoting", "Thank you for voting"}}},
};

class PhoneCatalogLanguage : public PhoneCatalog, public ::testing::WithParamInterface<PanelLanguage> {};

TEST_P(PhoneCatalogLanguage, TheVoteAndRatingsPanelsSpeakIt) {
    const PanelLanguage& c = GetParam();
    // Set before the scene opens, so that its labels get their texts in this language. The panels
    // need not be opened to read them, as Label also finds hidden ones.
    GeneralData::language = c.language;
    OpenCatalog();
    for (const auto& [label, text] : c.texts) EXPECT_EQ(Label(label).text, text) << label;
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneCatalogLanguage, ::testing::ValuesIn(kPanelLanguages), CaseName());

}  // namespace
}  // namespace Quenby::Testing
