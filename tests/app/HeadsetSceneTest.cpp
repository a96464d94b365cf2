// The headset scene's controller in process: what its log does not show — the XR device it
// switches on, the input it asks for where no viewer fits, the panels left on screen, the fatal
// message and the time to the start scene, the catalog it takes from each local copy, and the
// progress line of the video pre-download.

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "input/InputTarget.h"
#include "platform/ui/Image.h"
#include "support/EntityFixture.h"
#include "support/PlayerSceneFixture.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::ordered_json;

class InputManager : public Recorder {};
class CatalogManager : public Recorder {};

const LoopbackReply kRegistered = LoopbackReply::Json(R"({"status":"OK","data":{"device_id":7}})");
const LoopbackReply kCatalog = LoopbackReply::Json(R"({"status":"OK","data":{"contents":[]}})");

// How the headset controller starts, by flavour, scene settings and device: the XR device it
// switches on, and where the sequence goes.
struct Start {
    const char* name;
    BuildModality modality;
    bool useZephrin;
    bool varnEditor;
    Platform::DeviceKind device;
    const char* xrDevice;
    EntityState reached;
    bool asksTheServer;
};
void PrintTo(const Start& c, std::ostream* out) { *out << c.name; }

const Start kStarts[] = {
    {"HandController", BuildModality::Oculus, true, false, Platform::DeviceKind::Phone, "Oculus",
     EntityState::GAMEMANAGER_CatalogNavigation, true},
    {"Viewer", BuildModality::Cardboard, true, false, Platform::DeviceKind::Phone, "Cardboard",
     EntityState::GAMEMANAGER_CatalogNavigation, true},
    {"ViewerInTheEditorOnATablet", BuildModality::Cardboard, true, true, Platform::DeviceKind::Tablet, "None",
     EntityState::GAMEMANAGER_CatalogNavigation, true},
    {"ViewerWithTheOlderCatalog", BuildModality::Cardboard, false, false, Platform::DeviceKind::Phone, "None",
     EntityState::GAMEMANAGER_CatalogNavigation, false},
};

class HeadsetStart : public PlayerSceneFixture, public ::testing::WithParamInterface<Start> {};

TEST_P(HeadsetStart, SwitchesTheDeviceAndRunsTheSequence) {
    const Start& c = GetParam();
    UseDevice(c.device, true);
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", kRegistered);
    server->Route("/contents/api", kCatalog);
    std::filesystem::create_directories(Dir() / "data");
    std::ofstream(Dir() / "data" / "Catalog.json") << R"({"contents":[],"posters":[]})";
    SceneLaunch launch;
    launch.modality = c.modality;
    launch.useZephrin = c.useZephrin;
    launch.varnEditor = c.varnEditor;
    Open(launch);

    ASSERT_TRUE(PumpUntilState(c.reached));
    const Platform::XRDevice& xr = engine.GetXRDevice();
    EXPECT_EQ(xr.LoadedDeviceName(), c.xrDevice);
    EXPECT_EQ(xr.Enabled(), std::string(c.xrDevice) != "None");
    EXPECT_EQ(xr.EyeTextureResolutionScale(), 1.2f);
    EXPECT_EQ(GeneralData::useZephrin, c.useZephrin);
    EXPECT_EQ(server->Requests().empty(), !c.asksTheServer);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadsetStart, ::testing::ValuesIn(kStarts), CaseName());

// The viewer flavour on a device that cannot hold a viewer: mouse input, the viewer's panels
// without the wait panel (the close button stays), no device switch and no call.
struct NoViewer {
    const char* name;
    Platform::DeviceKind device;
    bool gyroscope;
};
void PrintTo(const NoViewer& c, std::ostream* out) { *out << c.name; }

const NoViewer kNoViewers[] = {
    {"Tablet", Platform::DeviceKind::Tablet, true},
    {"PhoneWithoutGyroscope", Platform::DeviceKind::Phone, false},
};

class ViewerWithoutViewer : public PlayerSceneFixture, public ::testing::WithParamInterface<NoViewer> {};

TEST_P(ViewerWithoutViewer, AsksForTheMouseAndCallsNobody) {
    UseDevice(GetParam().device, GetParam().gyroscope);
    InputManager* input = nullptr;
    Open(BuildModality::Cardboard,
         [&](Platform::Scene& scene) { input = &scene.CreateRoot("InputManager probe").AddComponent<InputManager>(); });
    RunFrames(120);

    std::vector<InputModality> asked;
    for (const auto& r : input->received)
        if (r.msg == EntityMessage::INPUTMANAGER_SetInputSystem && !r.data.IsNone())
            asked.push_back(r.data.As<InputModality>());
    EXPECT_THAT(asked, ::testing::ElementsAre(InputModality::Mouse));
    EXPECT_EQ(engine.GetXRDevice().LoadedDeviceName(), "None");
    EXPECT_EQ(State(), EntityState::GENERIC_None);
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_FALSE(Visible(Object("PanelCardboardWait")));
    EXPECT_TRUE(Visible(Object("btnCloseNoCardboardPanel")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerWithoutViewer, ::testing::ValuesIn(kNoViewers), CaseName());

// The viewer flavour with its catalog: the recenter button stays on screen.
using ViewerScene = PlayerSceneFixture;

TEST_F(ViewerScene, WithItsCatalogShowsTheRecenterButton) {
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", kRegistered);
    server->Route("/contents/api", kCatalog);
    Open(BuildModality::Cardboard);
    ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
    RunFrames(60);
    EXPECT_TRUE(Visible(Object("btnRecenter")));
    EXPECT_FALSE(Visible(Object("PanelCardboardWait")));
}

// The viewer flavour when registration or the catalog is refused for good: the fatal message,
// and 5 s later (plus the frame of the device switch) the start scene.
struct ViewerFailure {
    const char* name;
    LoopbackReply registration;
    LoopbackReply contents;
};
void PrintTo(const ViewerFailure& c, std::ostream* out) { *out << c.name; }

const ViewerFailure kViewerFailures[] = {
    {"RegistrationRefused", LoopbackReply::StatusError(), kCatalog},
    {"CatalogRefused", kRegistered, LoopbackReply::StatusError()},
};

class ViewerFatal : public PlayerSceneFixture, public ::testing::WithParamInterface<ViewerFailure> {};

TEST_P(ViewerFatal, GoesBackToTheStartSceneFiveSecondsAfterTheMessage) {
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", GetParam().registration);
    server->Route("/contents/api", GetParam().contents);
    Open(BuildModality::Cardboard);
    auto line = Label("txtMessages").GetHandle<Platform::Text>();
    ASSERT_TRUE(PumpUntil([&] { return !line.Get()->text->empty(); }));
    EXPECT_EQ(line.Get()->text, GeneralData::GetLocalizedString("msg_problems_downloading_fatal"));
    const float fatalAt = engine.Time();
    ASSERT_TRUE(PumpUntil([&] { return engine.IsSceneLoaded("ModalitySelector"); }));
    EXPECT_NEAR(engine.Time() - fatalAt, 5.0f + 1.0f / 60, 1.5f / 60);
    EXPECT_EQ(engine.GetXRDevice().LoadedDeviceName(), "None");
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerFatal, ::testing::ValuesIn(kViewerFailures), CaseName());

// The hand-controller flavour without a server, with one local catalog in its data folder.
struct LocalCatalog {
    const char* name;
    const char* file;
    std::string text;
    std::string catalog;  // what the catalog managers get
    bool useZephrin;
};
void PrintTo(const LocalCatalog& c, std::ostream* out) { *out << c.name; }

const std::string kContents = R"({"contents":[{"id":3,"name":"Alpine Ridge","type":"VIDEO"}]})";
const std::string kOlder = R"({"contents":[{"id":1,"name":"Night Train","filename":"night-train.mp4"}],"posters":[]})";

const LocalCatalog kLocalCatalogs[] = {
    {"CopyOfTheWholeAnswer", "Catalog_Zephrin.json", R"({"status":"OK","data":)" + kContents + "}", kContents, true},
    {"CopyOfTheDataAlone", "Catalog_Zephrin.json", kContents, kContents, true},
    {"OlderCatalog", "Catalog.json", kOlder, kOlder, false},
};

class OfflineCatalog : public PlayerSceneFixture, public ::testing::WithParamInterface<LocalCatalog> {};

TEST_P(OfflineCatalog, IsHandedToTheCatalogRoom) {
    const LocalCatalog& c = GetParam();
    GeneralData::serverUrl = LoopbackHttpsServer::RefusingUrl();
    std::filesystem::create_directories(Dir() / "data");
    std::ofstream(Dir() / "data" / c.file) << c.text;
    CatalogManager* room = nullptr;
    Open(BuildModality::Oculus, [&](Platform::Scene& scene) {
        room = &scene.CreateRoot("CatalogManager probe").AddComponent<CatalogManager>();
    });

    ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
    EXPECT_EQ(GeneralData::jsonCatalog, Json::parse(c.catalog));
    EXPECT_EQ(GeneralData::useZephrin, c.useZephrin);
    EXPECT_FALSE(GeneralData::isOnline);
    EXPECT_EQ(room->Count(EntityMessage::GENERIC_Create), 1u);
    EXPECT_EQ(Label("txtMessages").text, GeneralData::GetLocalizedString("msg_no_internet_connection"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineCatalog, ::testing::ValuesIn(kLocalCatalogs), CaseName());

// The pre-download accepted: the progress line counts the films, the bar follows the current one.
using PreDownload = PlayerSceneFixture;

TEST_F(PreDownload, AcceptedTheLineCountsTheFilmsAndTheBarFills) {
    const std::string film(512 * 1024, 'x');
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", kRegistered);
    Json answer = {{"status", "OK"}, {"data", {{"contents", Json::array()}}}};
    for (int id : {1, 2}) {
        std::string path = "/media/film" + std::to_string(id) + ".mp4";
        server->Route(path, LoopbackReply::Bytes(film, "video/mp4"));
        answer["data"]["contents"].push_back({{"id", id},
                                              {"name", "Film " + std::to_string(id)},
                                              {"type", "VIDEO"},
                                              {"data", {{"full_url", server->Url(path)}, {"filesize", film.size()}}}});
    }
    server->Route("/contents/api", LoopbackReply::Json(answer.dump()));
    Open(BuildModality::Oculus);
    ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_AskingContentsDownload));

    Platform::Text& line = Label("txtVideoDownloadProgress");
    Platform::Image& bar = *Object("prgVideoDownload").GetComponent<Platform::Image>();
    Object("btnContentsDownload").GetComponent<InputTarget>()->Callback_OnClick();
    EXPECT_EQ(State(), EntityState::GAMEMANAGER_DownloadingContents);
    std::vector<std::string> lines{line.text};
    float fullest = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (line.text != lines.back()) lines.push_back(line.text);
        fullest = std::max(fullest, bar.fillAmount.Get());
        return State() == EntityState::GAMEMANAGER_CatalogNavigation;
    }));
    EXPECT_THAT(lines, ::testing::ElementsAre("1/2", "2/2"));
    EXPECT_EQ(fullest, 1.0f);
    for (const char* name : {"_Film_1_1_film1.mp4", "_Film_2_2_film2.mp4"})
        EXPECT_EQ(std::filesystem::file_size(Dir() / "data" / name), film.size()) << name;
}

TEST_F(PreDownload, AFailedFilmIsLoggedWithItsAddressAndWhy) {
    server->Route("/", LoopbackReply::Html());
    server->Route("/api", kRegistered);
    server->Route("/media/gone.mp4", LoopbackReply::Status(404));
    Json answer = {{"status", "OK"}, {"data", {{"contents", Json::array()}}}};
    answer["data"]["contents"].push_back({{"id", 7},
                                          {"name", "Gone"},
                                          {"type", "VIDEO"},
                                          {"data", {{"full_url", server->Url("/media/gone.mp4")}, {"filesize", 10}}}});
    server->Route("/contents/api", LoopbackReply::Json(answer.dump()));
    Open(BuildModality::Oculus);
    ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_AskingContentsDownload));
    const std::vector<std::string> lines = LogLinesOf([&] {
        Object("btnContentsDownload").GetComponent<InputTarget>()->Callback_OnClick();
        ASSERT_TRUE(PumpUntilState(EntityState::GAMEMANAGER_CatalogNavigation));
    });
    const std::string expected =
        "GameManager: the pre-download of _Gone_7_gone.mp4 from " + server->Url("/media/gone.mp4") + " failed: ";
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& text) { return text.find(expected) != std::string::npos; });
    ASSERT_NE(line, lines.end()) << "no line " << expected;
    EXPECT_NE(line->find("404"), std::string::npos) << *line;
}

}  // namespace
}  // namespace Quenby::Testing
