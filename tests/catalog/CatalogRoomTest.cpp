// The headset catalog room in process, on the room of the headset scene without its controller:
// sorting by tag and page counts in both formats, paging within the limits by buttons and swipes,
// a played item forwarded to the media manager, the back button of the hand controller by flavour
// and state, the magazine and the book by yaw, and the room while a flat or a 360° film plays.

#include <gmock/gmock.h>

#include "catalog/CatalogManager.h"
#include "catalog/ContentSelector.h"
#include "catalog/Highlight3Dobject.h"
#include "framework/EntityType.h"
#include "input/InputTarget.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIHitTest.h"
#include "playback/MediaManager.h"
#include "playback/PosterManager.h"
#include "support/CaseName.h"
#include "support/EntityFixture.h"
#include "support/RoomScene.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::ordered_json;

// Stand-ins for the media manager and the UI manager: they note what reaches them.
class MediaManager : public Probe {};
class UImanager : public Probe {};
class GameManager : public Probe {};

class CatalogRoom : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ResetClassWideState();
        GeneralData::useZephrin = true;
        GeneralData::isOnline = true;
        GeneralData::buildModality = BuildModality::Cardboard;
        LoadScene("Room", [this](Platform::Scene& scene) {
            room = &BuildRoomScene(scene);
            for (Probe* probe : {static_cast<Probe*>(&scene.CreateRoot("MediaManager").AddComponent<MediaManager>()),
                                 static_cast<Probe*>(&scene.CreateRoot("UImanager").AddComponent<UImanager>()),
                                 static_cast<Probe*>(&scene.CreateRoot("GameManager").AddComponent<GameManager>())})
                probe->onMessage = [this](Probe& self, EntityMessage msg, const MessageData& data) {
                    std::string line = self.TypeName() + " " + std::string(ToString(msg));
                    if (data.Holds<UIobjectID>()) line += " " + std::string(ToString(data.As<UIobjectID>()));
                    heard.push_back(line);
                    if (msg == EntityMessage::GENERIC_Play) played = data.AsEntity<ContentSelector>();
                };
        });
        RunFrames(1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        ResetClassWideState();
    }

    void Build(const Json& records) {
        GeneralData::jsonCatalog = {{"contents", records}};
        EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::GENERIC_Create);
        RunFrames(1);
    }
    static Json Records(const std::string& tag, int count, int firstId = 1) {
        Json records = Json::array();
        for (int i = 0; i < count; ++i)
            records.push_back(PlatformRecord(firstId + i, tag.substr(1) + std::to_string(i + 1), {tag}));
        return records;
    }
    Platform::SceneObject* Find(const std::string& name) { return engine.ActiveScene().FindAnywhere(name); }
    void Click(const std::string& name) {
        Find(name)->GetComponent<InputTarget>()->Callback_OnClick();
        RunFrames(1);
    }
    bool Shown(const std::string& name) {
        Platform::SceneObject* object = Find(name);
        return object && object->ActiveInHierarchy();
    }
    std::int32_t Pages(CategoryType category) { return room->m_numPagesPerCategory.at(category); }
    EntityState State() const { return room->GetFSMState(EntityState::_CATALOGMANAGER_State, FSMstate::Current); }
    static std::size_t ShownSlots(Platform::SceneObject& page) {
        std::size_t shown = 0;
        for (std::size_t i = 0; i < page.ChildCount(); ++i) shown += page.Child(i).ActiveSelf() ? 1 : 0;
        return shown;
    }

    CatalogManager* room = nullptr;
    std::vector<std::string> heard;
    ContentSelector* played = nullptr;
};

TEST_F(CatalogRoom, PagesHoldSixAndTheLastOneWhatIsLeft) {
    Json records = Records("#live", 13);
    for (const Json& r : Records("#shortfilm", 12, 100)) records.push_back(r);
    Build(records);
    EXPECT_EQ(State(), EntityState::CATALOGMANAGER_Highlights);
    EXPECT_EQ(Pages(CategoryType::Live), 3);
    EXPECT_EQ(Pages(CategoryType::ShortFilm), 2);
    EXPECT_EQ(Pages(CategoryType::LiveVR), 0);
    ASSERT_NE(Find("Page Live 3"), nullptr);
    EXPECT_EQ(ShownSlots(*Find("Page Live 3")), 1u);
    EXPECT_EQ(Find("Page Live 4"), nullptr);
    EXPECT_EQ(Find("Page ShortFilm 3"), nullptr);
    EXPECT_NE(Find("Live 13 - live13"), nullptr);
    EXPECT_NE(Find("Pages ShortFilmVR"), nullptr);
}

TEST_F(CatalogRoom, TheFirstMatchingTagDecides) {
    Build(Json::array(
        {PlatformRecord(1, "Book", {"#book", "#live"}), PlatformRecord(2, "Poster", {"#poster", "#highlights"}),
         PlatformRecord(3, "HighlightOnly", {"#highlights"}),
         PlatformRecord(4, "Festival", {"#live", "#zezavaz2019", "#highlights"}),
         PlatformRecord(5, "FirstMagazine", {"#vuvorodade"}), PlatformRecord(6, "LaterMagazine", {"#vuvorodade"})}));
    EXPECT_EQ(Pages(CategoryType::Live), 0);
    EXPECT_EQ(Pages(CategoryType::Zezavaz2019), 1);
    EXPECT_TRUE(Shown(" - Book"));
    EXPECT_TRUE(Shown(" - LaterMagazine"));
    EXPECT_EQ(Find(" - FirstMagazine"), nullptr);
    EXPECT_EQ(ShownSlots(*Find("Page highlights 1")), 1u);
    EXPECT_NE(Find("Highlights 1 - Festival"), nullptr);
    EXPECT_EQ(Find("PosterManager")->GetComponent<PosterManager>()->m_posterList.size(), 1u);
}

TEST_F(CatalogRoom, OlderFormatTagsAreWordsOfOneText) {
    GeneralData::useZephrin = false;
    auto older = [](const std::string& name, const std::string& tags) {
        return Json{{"name", name},
                    {"type", "VIDEO"},
                    {"data_url", "http://old.example/v/"},
                    {"filename", "f.mp4"},
                    {"thumbnail_url", "http://old.example/t/"},
                    {"thumbnail_filename", "t.jpg"},
                    {"tags", tags},
                    {"info", ""}};
    };
    GeneralData::jsonCatalog = {
        {"contents", Json::array({older("A", "#livevr"), older("B", "#x #shortfilmvr"), older("C", "#livevrx")})},
        {"posters", Json::array({{{"filename", "p.jpg"}}})}};
    EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::GENERIC_Create);
    EXPECT_EQ(Pages(CategoryType::LiveVR), 1);
    EXPECT_EQ(Pages(CategoryType::ShortFilmVR), 1);
    EXPECT_EQ(Find("PosterManager")->GetComponent<PosterManager>()->m_posterList.size(), 1u);
}

TEST_F(CatalogRoom, PageButtonsAndSwipesStayWithinTheCategory) {
    Build(Records("#live", 13));
    Click("btnCategory Live");
    ASSERT_EQ(State(), EntityState::CATALOGMANAGER_Navigation);
    EXPECT_FALSE(Shown("btnPrevPage"));
    EXPECT_TRUE(Shown("btnNextPage"));
    // A swipe right on the first page stays there and refreshes the buttons.
    EntityDB::SendMessage(EntityType::InputManager, "", EntityMessage::INPUTMANAGER_SetSwipe, SwipeType::Right);
    RunFrames(1);
    EntityDB::SendMessage(EntityType::InputManager, "", EntityMessage::INPUTMANAGER_SetSwipe, SwipeType::None);
    EXPECT_EQ(room->m_currentPage, 0);
    for (int i = 0; i < 3; ++i) Click("btnNextPage");
    EXPECT_EQ(room->m_currentPage, 2);
    EXPECT_FALSE(Shown("btnNextPage"));
    EXPECT_TRUE(Shown("btnPrevPage"));
    // The strip slides to the page in front, 1600 units a page.
    RunFrames(120);
    EXPECT_FLOAT_EQ(Find("Pages Live")->GetTransform().LocalPosition().x, -3200);
    // An empty category shows neither button.
    Click("btnCategory LiveVR");
    EXPECT_EQ(room->m_currentPage, 0);
    EXPECT_FALSE(Shown("btnPrevPage"));
    EXPECT_FALSE(Shown("btnNextPage"));
    EXPECT_FALSE(Shown("Pages Live"));
    Click("btnBack");
    EXPECT_EQ(State(), EntityState::CATALOGMANAGER_Highlights);
}

TEST_F(CatalogRoom, APlayedItemGoesToTheMediaManagerUnlessAFilmPlays) {
    Build(Records("#live", 2));
    Click("btnCategory Live");  // the items register as their strip is first shown
    Click("btnExit");
    Click("Live 1 - live1");
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->Object().Name(), "Live 1 - live1");
    EXPECT_THAT(heard, ::testing::ElementsAre("UImanager GENERIC_Show PanelQuit", "UImanager GENERIC_Hide PanelQuit",
                                              "MediaManager GENERIC_Play"));
    EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::MEDIAMANAGER_VideoStarted);
    heard.clear();
    Click("Live 2 - live2");
    EXPECT_THAT(heard, ::testing::IsEmpty());
}

TEST_F(CatalogRoom, TheQuitPanelDimsTheCatalogAndQuitsThroughTheController) {
    Build(Records("#live", 1));
    auto target = [&](const std::string& name, ButtonId id) {
        InputTarget& t = engine.ActiveScene().CreateRoot(name).AddComponent<InputTarget>();
        t.m_type = id;
        t.m_entityToNotify = room->GetHandle<BaseEntity>();
        return &t;
    };
    InputTarget* cancel = target("Cancel", ButtonId::Button_CancelQuit);
    InputTarget* quit = target("Quit", ButtonId::Button_Quit);
    Platform::CanvasGroup& catalog = *room->m_cngPanelCatalog.Get();
    Click("btnExit");
    EXPECT_FLOAT_EQ(catalog.alpha, 0.3f);
    cancel->Callback_OnClick();
    EXPECT_FLOAT_EQ(catalog.alpha, 1);
    quit->Callback_OnClick();
    EXPECT_THAT(heard, ::testing::ElementsAre("UImanager GENERIC_Show PanelQuit", "UImanager GENERIC_Hide PanelQuit",
                                              "GameManager GENERIC_Quit"));
}

// The gaze lands on the item of the page in front, also after the strip slid to another page:
// only the pages at or beside the one in front are hit-tested, and which ones follows the strip.
TEST_F(CatalogRoom, TheGazeLandsOnThePageInFrontAfterTheStripSlides) {
    Build(Records("#live", 30));  // five pages
    Click("btnCategory Live");
    const Platform::Vec3 eye = Platform::Camera::Main()->GetTransform().Position();
    // What a gaze at `item`'s centre hits: the item, or what covers it ("" when nothing does).
    auto hitBy = [&](const std::string& item) -> std::string {
        const Platform::Vec3 at = Platform::UIHitTest::WorldCentreOf(*Find(item));
        auto hit = Platform::UIHitTest::AlongRay(engine, {eye, at - eye});
        for (Platform::SceneObject* o = hit ? hit->object : nullptr; o; o = o->Parent())
            if (o->Name().find(" - live") != std::string::npos) return o->Name();
        return "";
    };
    struct Step {
        int nextClicks;
        int frames;
        std::string lookAt, hit;
    };
    const Step steps[] = {
        {0, 0, "Live 1 - live1", "Live 1 - live1"},
        {3, 120, "Live 19 - live19", "Live 19 - live19"},
        // The first page now waits far beside the mask: the gaze at where it went finds nothing.
        {0, 0, "Live 1 - live1", ""},
        // Half way back to page 2 the items of page 3 are still in front.
        {-2, 4, "Live 13 - live13", "Live 13 - live13"},
        {0, 120, "Live 7 - live7", "Live 7 - live7"},
    };
    for (const Step& step : steps) {
        for (int i = 0; i < std::abs(step.nextClicks); ++i) Click(step.nextClicks > 0 ? "btnNextPage" : "btnPrevPage");
        RunFrames(step.frames);
        EXPECT_EQ(hitBy(step.lookAt), step.hit) << "looking at " << step.lookAt << " on page " << room->m_currentPage;
    }
}

// The hand controller's back button, by flavour and by the state the room is in.
struct Back {
    const char* name;
    BuildModality modality;
    bool navigating;
    EntityState after;
    std::vector<std::string> heard;
};
void PrintTo(const Back& c, std::ostream* out) { *out << c.name; }

const Back kBacks[] = {
    {"ViewerIgnoresIt", BuildModality::Cardboard, false, EntityState::CATALOGMANAGER_Highlights, {}},
    {"InHighlightsTheQuitPanel",
     BuildModality::Oculus,
     false,
     EntityState::CATALOGMANAGER_Highlights,
     {"UImanager GENERIC_Show PanelQuit", "MediaManager GENERIC_Stop"}},
    {"InNavigationBackToHighlights",
     BuildModality::Oculus,
     true,
     EntityState::CATALOGMANAGER_Highlights,
     {"MediaManager GENERIC_Stop"}},
};

class RoomBack : public CatalogRoom, public ::testing::WithParamInterface<Back> {};

TEST_P(RoomBack, ByFlavourAndState) {
    const Back& c = GetParam();
    GeneralData::varnEditor = true;  // keeps the controller check out of the way
    Build(Records("#live", 2));
    if (c.navigating) Click("btnCategory Live");
    GeneralData::buildModality = c.modality;
    heard.clear();
    EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::INPUTMANAGER_OculusBack);
    EXPECT_EQ(State(), c.after);
    EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomBack, ::testing::ValuesIn(kBacks), CaseName());

// The magazine rises while the head's yaw lies strictly between -90 and -60, the book between
// 65 and 90.
struct Yaw {
    const char* name;
    float yaw;
    bool magazine, book;
};
void PrintTo(const Yaw& c, std::ostream* out) { *out << c.name; }

const Yaw kYaws[] = {
    {"Minus75", -75, true, false}, {"Minus60", -60, false, false}, {"Minus90", -90, false, false},
    {"Plus70", 70, false, true},   {"Straight", 0, false, false},  {"Plus90", 90, false, false},
};

class RoomYaw : public CatalogRoom, public ::testing::WithParamInterface<Yaw> {};

TEST_P(RoomYaw, RaisesTheMagazineOrTheBook) {
    Build(Json::array({PlatformRecord(1, "M", {"#vuvorodade"}), PlatformRecord(2, "B", {"#book"})}));
    engine.GetInput().SetHeadRotation(Platform::Quat::Euler(0, GetParam().yaw, 0));
    RunFrames(30);
    EXPECT_EQ(room->m_vuvoroDadeHighlight3D.Get()->Coord() > 0, GetParam().magazine);
    EXPECT_EQ(room->m_bookHighlight3D.Get()->Coord() > 0, GetParam().book);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomYaw, ::testing::ValuesIn(kYaws), CaseName());

// While a film plays: the lights dim to 0.4; a flat film hides the catalog's elements, a 360° one
// the room and its canvas; at the end the room is as it was, with its lights back.
struct Watching {
    const char* name;
    ViewType view;
    bool room, canvas, strips;
};
void PrintTo(const Watching& c, std::ostream* out) { *out << c.name; }

const Watching kWatching[] = {
    {"Flat", ViewType::Flat2D, true, true, false},
    {"Mono360", ViewType::Mono360, false, false, true},
};

class RoomWatching : public CatalogRoom, public ::testing::WithParamInterface<Watching> {};

TEST_P(RoomWatching, DimsAndHidesThenComesBack) {
    const Watching& c = GetParam();
    Build(Records("#live", 8));
    Click("btnCategory Live");
    Click("btnNextPage");
    ContentSelector& item = *Find("Live 1 - live1")->GetComponent<ContentSelector>();
    item.m_viewType = c.view;
    Quenby::MediaManager::m_currentContent = item.GetHandle<ContentSelector>();
    EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::MEDIAMANAGER_VideoStarted);
    EXPECT_EQ(State(), EntityState::CATALOGMANAGER_WatchingContent);
    EXPECT_EQ(Shown("Room"), c.room);
    EXPECT_EQ(Shown("CanvasCatalog"), c.canvas);
    EXPECT_EQ(Find("Pages")->ActiveSelf(), c.strips);
    RunFrames(60);
    EXPECT_FLOAT_EQ(room->m_lightsIntensity, 0.4f);
    EXPECT_FLOAT_EQ(room->m_mtlRoomLeftEye->GetColor(Platform::Material::kMainColor).a, 0.4f);
    EXPECT_FLOAT_EQ(room->m_lights[1].Get()->intensity, 0.4f * 0.6f);

    EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::MEDIAMANAGER_VideoEnded);
    EXPECT_EQ(State(), EntityState::CATALOGMANAGER_Navigation);
    EXPECT_TRUE(Shown("Room"));
    EXPECT_TRUE(Shown("Pages Live"));
    EXPECT_EQ(room->m_currentPage, 1);
    RunFrames(60);
    EXPECT_FLOAT_EQ(room->m_lightsIntensity, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomWatching, ::testing::ValuesIn(kWatching), CaseName());

}  // namespace
}  // namespace Quenby::Testing
