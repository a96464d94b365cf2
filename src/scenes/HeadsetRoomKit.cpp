#include "scenes/HeadsetRoomKit.h"

#include <cmath>
#include <memory>
#include <string>

#include "catalog/CatalogManager.h"
#include "catalog/ContentCategorySelector.h"
#include "catalog/ContentSelector.h"
#include "catalog/Highlight3Dobject.h"
#include "input/GazeTimeInput.h"
#include "input/InputManager.h"
#include "input/InputTarget.h"
#include "input/MouseInput.h"
#include "input/MyControllerHelper.h"
#include "input/OculusControllerInput.h"
#include "input/TargetLook.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/HeadTracker.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playback/PosterManager.h"
#include "presentation/Theme.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
// The catalog canvas stands 3 m from the viewer, a little below eye height and turned to face the
// eye, 1600 x 900 units across 3 m: looking ahead, every target on it lies within 28 degrees of
// its middle, inside each eye's sight through the lens.
constexpr Vec2 kCatalogSize{1600, 900};
constexpr float kCatalogDistance = 3;
constexpr float kCatalogPitch = 8;  // degrees below eye height
constexpr float kCatalogUnitsPerMetre = 540;
// Six slots a page (3 x 2); neighbouring pages of a strip one canvas width apart.
constexpr int kColumns = 3, kRows = 2;
constexpr Vec2 kPageSize{1400, 560};
constexpr float kSlotHeight = kPageSize.y * 0.46f;  // each slot 0.3 of the page wide, 0.46 high
constexpr float kPagesStepX = 1600;
// The room: walls 6 m from the viewer (they stop rays), seen as a sky dome over a floor that
// meets it in a soft horizon.
constexpr float kRoomHalf = 6;
constexpr float kFloorHeight = -1.6f;
// The dome's colours by latitude (degrees), blended between rows.
struct SkyRow {
    float latitude;
    Color32 colour;
};
constexpr SkyRow kSky[] = {{-90, {18, 20, 28, 255}},  {-16, {34, 38, 52, 255}}, {-2, {92, 104, 130, 255}},
                           {4, {120, 136, 168, 255}}, {20, {58, 82, 128, 255}}, {90, {14, 24, 52, 255}}};
constexpr Color32 kFloorColour{40, 44, 58, 255};

// The strips and the category buttons, in the order of CatalogManager::m_pages.
struct CategoryRow {
    CategoryType type;
    const char* tag;
    const char* label;
};
constexpr CategoryRow kCategories[] = {
    {CategoryType::Live, "#live", "lbl_category_live"},
    {CategoryType::LiveVR, "#livevr", "lbl_category_livevr"},
    {CategoryType::ShortFilm, "#shortfilm", "lbl_category_shortfilm"},
    {CategoryType::ShortFilmVR, "#shortfilmvr", "lbl_category_shortfilmvr"},
    {CategoryType::Zezavaz2019, "#zezavaz2019", "lbl_category_zezavaz2019"},
};

// Where the magazine and the book stand: their yaw, at rest low and far, raised at eye height.
struct SpecialRow {
    const char* name;
    float yaw;
    ButtonId id;
};
constexpr SpecialRow kMagazine{"Magazine", -75, ButtonId::Button_VuvoroDade};
constexpr SpecialRow kBook{"Book", 77.5f, ButtonId::Button_Book};

Vec3 AtYaw(float yaw, float distance, float height) {
    const float r = yaw * kDeg2Rad;
    return {std::sin(r) * distance, height, std::cos(r) * distance};
}

// The sky dome's picture: one column of the sky's colours from the bottom (-90°) to the top.
std::shared_ptr<Texture2D> SkyTexture() {
    constexpr int kRows = 256;
    auto texture = std::make_shared<Texture2D>(4, kRows);
    for (int y = 0; y < kRows; ++y) {
        const float latitude = (static_cast<float>(y) / (kRows - 1) - 0.5f) * 180;
        std::size_t i = 0;
        while (i + 2 < std::size(kSky) && kSky[i + 1].latitude < latitude) ++i;
        const SkyRow &a = kSky[i], &b = kSky[i + 1];
        const float k = Clamp01((latitude - a.latitude) / (b.latitude - a.latitude));
        auto mix = [k](std::uint8_t x, std::uint8_t z) { return static_cast<std::uint8_t>(x + (z - x) * k); };
        const Color32 c{mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g), mix(a.colour.b, b.colour.b), 255};
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, c);
    }
    texture->Apply(true);
    return texture;
}

std::shared_ptr<Texture2D> PlainTexture(Color32 colour) {
    auto texture = std::make_shared<Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, colour);
    texture->Apply(true);
    return texture;
}

// One content slot: the item with its pointer target and the parts of its template.
void Slot(SceneObject& page, int index) {
    const int column = index % kColumns, row = index / kColumns;
    const float left = 0.02f + column * 0.33f, top = 0.98f - row * 0.5f;
    SceneObject& slot =
        SceneKit::Element(page, "Slot " + std::to_string(index + 1), {{left, top - 0.46f}, {left + 0.3f, top}});
    Image& card = slot.AddComponent<Image>();
    card.color = Theme::kRaised;
    card.cornerRadius = Theme::Radius::kMedium;
    card.shadow = Theme::Elevation::kCard;
    TargetLook& look = slot.AddComponent<TargetLook>();
    look.m_colours = {Theme::kRaised, Theme::kRaisedHover, Theme::kAccentPressed, Theme::kSurface};
    look.m_transitionSeconds = Theme::kTransition;
    look.m_focusGlow = Theme::Elevation::kFocus;
    ContentSelector& item = slot.AddComponent<ContentSelector>();
    InputTarget& target = slot.AddComponent<InputTarget>();
    target.m_type = ButtonId::Button_VideoSelector;
    target.m_id = index;
    target.m_entityToNotify = item.GetHandle<BaseEntity>();
    // The picture on top, the title under it and, while the card is pointed at, its description on
    // the lines below: nothing covers the picture or the title.
    // The picture 16:9 in the upper part, centred. Its rectangle is a square as wide: the item
    // scales it to the picture's shape (a 16:9 picture to 9/16 of its height).
    const Area picture{{0.04f, 0.4f}, {0.96f, 0.95f}};
    const Vec2 pictureMiddle{0.5f, 0.675f};
    const float pictureWidth = kSlotHeight * 0.55f * 16 / 9;
    SceneObject& thumbDefault = SceneKit::Element(slot, "ThumbDefault", {pictureMiddle, pictureMiddle});
    thumbDefault.GetComponent<RectTransform>()->SetSizeAroundAnchor({pictureWidth, pictureWidth * 9 / 16});
    thumbDefault.GetComponent<RectTransform>()->Layout();
    Image& placeholder = thumbDefault.AddComponent<Image>();
    placeholder.color = Theme::kPlaceholder;
    placeholder.cornerRadius = Theme::Radius::kSmall;
    placeholder.raycastTarget = false;
    Image& thumb = SceneKit::Picture(slot, "Thumb", {pictureMiddle, pictureMiddle}, Color::White());
    thumb.Object().GetComponent<RectTransform>()->SetSizeAroundAnchor({pictureWidth, pictureWidth});
    thumb.Object().GetComponent<RectTransform>()->Layout();
    thumb.cornerRadius = Theme::Radius::kSmall;
    thumb.Object().SetActive(false);
    Text& loading = SceneKit::Label(slot, "Loading", picture, "...", Theme::Type::kLabel);
    SceneObject& badge = SceneKit::Element(slot, "Logo360", {{0.62f, 0.8f}, {0.78f, 0.93f}});
    Image& plate = badge.AddComponent<Image>();
    plate.color = Theme::kPlate;
    plate.cornerRadius = Theme::Radius::kPill;
    plate.raycastTarget = false;
    SceneKit::Label(badge, "Logo360Text", {{0, 0}, {1, 1}, Theme::Space::kXs}, "360°", Theme::Type::kSmall);
    Text& title = SceneKit::Label(slot, "Title", {{0.03f, 0.22f}, {0.97f, 0.39f}}, "", Theme::Type::kCaption);
    SceneObject& info = SceneKit::Panel(slot, "InfoPanel", {{0.03f, 0.02f}, {0.97f, 0.22f}}, Color::Clear());
    Text& infoText = SceneKit::Label(info, "Info", Area::Whole(), "", Theme::Type::kSmall);
    infoText.color = Theme::kTextSecondary;
    item.m_thumbDefault = thumbDefault.GetHandle();
    item.m_thumb = thumb.GetHandle<Image>();
    item.m_loading = loading.Object().GetHandle();
    item.m_logo360 = badge.GetHandle();
    item.m_txtTitle = title.GetHandle<Text>();
    item.m_infoPanel = info.GetHandle();
    item.m_txtInfo = infoText.GetHandle<Text>();
}

Prefab PagePrefab() {
    Prefab page;
    page.name = "Page";
    page.build = [](SceneObject& object) {
        auto& rect = object.AddComponent<RectTransform>();
        rect.SetSizeAroundAnchor(kPageSize);
        rect.Layout();
        for (int i = 0; i < kColumns * kRows; ++i) Slot(object, i);
    };
    return page;
}

InputTarget& Target(SceneObject& parent, const std::string& name, Area area, ButtonId id, const char* label,
                    BaseEntity& notify, ControlStyle style = ControlStyle::Secondary) {
    return SceneKit::Target(parent, name, area, id, label, &notify, style);
}

SceneObject& Wall(SceneObject& room, const std::string& name, Vec3 position, Vec3 size,
                  const std::shared_ptr<Material>& material) {
    SceneObject& wall = room.AddChild(name);
    wall.GetTransform().SetLocalPosition(position);
    wall.GetTransform().SetLocalScale(size);
    auto& renderer = wall.AddComponent<MeshRenderer>();
    renderer.mesh = MeshKind::Box;
    renderer.material = material ? material : std::make_shared<Material>();
    wall.AddComponent<BoxCollider>();
    return wall;
}

void Room(Scene& scene, CatalogManager& manager) {
    SceneObject& room = scene.CreateRoot("Room");
    manager.m_mtlRoomLeftEye = std::make_shared<Material>();
    manager.m_mtlRoomRightEye = std::make_shared<Material>();
    manager.m_mtlRoomLeftEye->mainTexture = SkyTexture();
    manager.m_mtlRoomRightEye->mainTexture = PlainTexture(kFloorColour);
    const float h = kRoomHalf, t = 0.1f;
    // The walls and the ceiling stop rays unseen; the dome is what the eye sees beyond the floor.
    for (SceneObject* wall : {&Wall(room, "Wall Front", {0, 0, h}, {2 * h, 2 * h, t}, nullptr),
                              &Wall(room, "Wall Back", {0, 0, -h}, {2 * h, 2 * h, t}, nullptr),
                              &Wall(room, "Wall Left", {-h, 0, 0}, {t, 2 * h, 2 * h}, nullptr),
                              &Wall(room, "Wall Right", {h, 0, 0}, {t, 2 * h, 2 * h}, nullptr),
                              &Wall(room, "Ceiling", {0, h, 0}, {2 * h, t, 2 * h}, nullptr)})
        wall->GetComponent<MeshRenderer>()->SetEnabled(false);
    Wall(room, "Floor", {0, kFloorHeight, 0}, {4 * h, t, 4 * h}, manager.m_mtlRoomRightEye);
    SceneObject& dome = room.AddChild("Sky Dome");
    dome.GetTransform().SetLocalScale(Vec3::One() * (8 * h));
    auto& sky = dome.AddComponent<MeshRenderer>();
    sky.mesh = MeshKind::SphereInside;
    sky.material = manager.m_mtlRoomLeftEye;
    struct LightRow {
        const char* name;
        Vec3 position;
        float intensity;
    };
    // Over the viewer and the catalog: the floor is brightest under them and fades away.
    for (const LightRow& row :
         {LightRow{"Light Main", {0, 2.5f, 1.5f}, 1.0f}, LightRow{"Light Fill", {0, 1, -3}, 0.6f}}) {
        SceneObject& object = room.AddChild(row.name);
        object.GetTransform().SetLocalPosition(row.position);
        Light& light = object.AddComponent<Light>();
        light.intensity = row.intensity;
        light.range = 9;
        manager.m_lights.push_back(light.GetHandle<Light>());
    }
    manager.m_room = room.GetHandle();
}

// The magazine or the book: a box with its content item, its rise between two poses and a shadow.
void Special(Scene& scene, const SpecialRow& row, Handle<SceneObject>& object, Handle<SceneObject>& shadowObject,
             Handle<ContentSelector>& selector, Handle<Highlight3Dobject>& rise) {
    const std::string name = row.name;
    SceneObject& rest = scene.CreateRoot(name + " Rest");
    rest.GetTransform().SetPosition(AtYaw(row.yaw, 2.2f, -1.3f));
    rest.GetTransform().SetRotation(Quat::Euler(0, row.yaw, 0));
    SceneObject& raised = scene.CreateRoot(name + " Raised");
    raised.GetTransform().SetPosition(AtYaw(row.yaw, 1.6f, 0));
    raised.GetTransform().SetRotation(Quat::Euler(0, row.yaw, 0));

    SceneObject& shadow = SceneKit::WorldCanvas(scene, name + " Shadow", {100, 100}, 0, 200);
    shadow.GetTransform().SetPosition(AtYaw(row.yaw, 2.2f, -1.95f));
    shadow.GetTransform().SetRotation(Quat::Euler(90, row.yaw, 0));
    Image& shadowImage = SceneKit::Picture(shadow, "Shadow", Area::Whole(), {0, 0, 0, 0.6f});

    SceneObject& special = scene.CreateRoot(name);
    special.GetTransform().SetPosition(rest.GetTransform().Position());
    special.GetTransform().SetRotation(rest.GetTransform().Rotation());
    special.GetTransform().SetLocalScale({0.5f, 0.7f, 0.05f});
    auto& renderer = special.AddComponent<MeshRenderer>();
    renderer.mesh = MeshKind::Box;
    renderer.material = std::make_shared<Material>();
    special.AddComponent<BoxCollider>();
    ContentSelector& item = special.AddComponent<ContentSelector>();
    InputTarget& target = special.AddComponent<InputTarget>();
    target.m_type = row.id;
    target.m_entityToNotify = item.GetHandle<BaseEntity>();
    Highlight3Dobject& highlight = special.AddComponent<Highlight3Dobject>();
    highlight.m_trOff = rest.GetHandle();
    highlight.m_trOn = raised.GetHandle();
    highlight.m_imgShadow = shadowImage.GetHandle<Image>();
    // Hidden until the build shows them, so the item first starts (and registers) under its name.
    special.SetActive(false);
    shadow.SetActive(false);

    object = special.GetHandle();
    shadowObject = shadow.GetHandle();
    selector = item.GetHandle<ContentSelector>();
    rise = highlight.GetHandle<Highlight3Dobject>();
}

void Catalog(Scene& scene, CatalogManager& manager) {
    SceneObject& canvas =
        SceneKit::WorldCanvas(scene, "CanvasCatalog", kCatalogSize, kCatalogDistance, kCatalogUnitsPerMetre);
    const float pitch = kCatalogPitch * kDeg2Rad;
    canvas.GetTransform().SetPosition({0, -std::sin(pitch) * kCatalogDistance, std::cos(pitch) * kCatalogDistance});
    canvas.GetTransform().SetRotation(Quat::Euler(kCatalogPitch, 0, 0));
    SceneObject& panel = SceneKit::Element(canvas, "PanelCatalog", Area::Whole());
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();

    SceneObject& categories = SceneKit::Element(panel, "Categories", {{0.05f, 0.82f}, {0.95f, 0.97f}});
    const float width = 1.0f / std::size(kCategories);
    for (std::size_t i = 0; i < std::size(kCategories); ++i) {
        const CategoryRow& row = kCategories[i];
        const float left = width * static_cast<float>(i);
        InputTarget& button = Target(categories, "btnCategory " + std::string(ToString(row.type)),
                                     {{left, 0}, {left + width, 1}, Theme::Space::kS}, ButtonId::Button_ContentCategory,
                                     row.label, manager);
        button.m_id = static_cast<std::int32_t>(i);
        ContentCategorySelector& selector = button.Object().AddComponent<ContentCategorySelector>();
        selector.m_type = row.type;
        selector.m_tag = row.tag;
        Image& selection = SceneKit::Picture(button.Object(), "Selection", {{0.2f, 0}, {0.8f, 0.07f}}, Theme::kAccent);
        selection.cornerRadius = Theme::Radius::kPill;
        selector.m_selection = selection.Object().GetHandle();
    }

    const Area pagesArea{{0.06f, 0.16f}, {0.94f, 0.8f}};
    // The neighbouring pages wait beside the page shown, cut off by its edges.
    SceneObject& highlights = SceneKit::Element(panel, "Highlights", pagesArea);
    highlights.AddComponent<RectMask>();
    SceneObject& pages = SceneKit::Element(panel, "Pages", pagesArea);
    pages.AddComponent<RectMask>();
    for (std::size_t i = 0; i < manager.m_pages.size(); ++i)
        manager.m_pages[i] = SceneKit::Element(pages, "Strip " + std::to_string(i + 1), Area::Whole()).GetHandle();

    manager.m_btnPrevPage = Target(panel, "btnPrevPage", {{0, 0.42f}, {0.055f, 0.54f}}, ButtonId::Button_Prev,
                                   "lbl_prev", manager, ControlStyle::Icon)
                                .Object()
                                .GetHandle();
    manager.m_btnNextPage = Target(panel, "btnNextPage", {{0.945f, 0.42f}, {1, 0.54f}}, ButtonId::Button_Next,
                                   "lbl_next", manager, ControlStyle::Icon)
                                .Object()
                                .GetHandle();
    manager.m_btnBack =
        Target(panel, "btnBack", {{0.06f, 0.02f}, {0.26f, 0.12f}}, ButtonId::Button_Back, "lbl_back", manager)
            .Object()
            .GetHandle();
    manager.m_btnExit =
        Target(panel, "btnExit", {{0.74f, 0.02f}, {0.94f, 0.12f}}, ButtonId::Button_Exit, "lbl_exit", manager)
            .Object()
            .GetHandle();

    manager.m_cnvCatalog = canvas.GetHandle();
    manager.m_cngPanelCatalog = group.GetHandle<CanvasGroup>();
    manager.m_highlightsRoot = highlights.GetHandle();
    manager.m_pagesRoot = pages.GetHandle();
    manager.m_categoriesRoot = categories.GetHandle();
    manager.m_numContentsPerPage = kColumns * kRows;
    manager.m_pagesStepX = kPagesStepX;
    manager.m_pagePrefab = PagePrefab();
}

void Posters(Scene& scene) {
    SceneObject& object = scene.CreateRoot("PosterManager");
    PosterManager& posters = object.AddComponent<PosterManager>();
    posters.m_bDebug = true;
    posters.m_defaultPoster = PlainTexture({58, 64, 82, 255});
    // Four frames on the wall behind the viewer.
    for (int i = 0; i < 4; ++i) {
        SceneObject& frame = object.AddChild("Poster Frame " + std::to_string(i + 1));
        frame.GetTransform().SetPosition({-3.3f + 2.2f * static_cast<float>(i), 1, -kRoomHalf + 0.1f});
        frame.GetTransform().SetRotation(Quat::Euler(0, 180, 0));
        frame.GetTransform().SetLocalScale({1.4f, 2, 1});
        frame.AddComponent<MeshRenderer>().material = std::make_shared<Material>();
        posters.m_trPosters.push_back(frame.GetHandle());
    }
}

// A reticle: a small world canvas with the dwell's progress image.
SceneObject& Reticle(Scene& scene, const std::string& name, Handle<SceneObject>* timer) {
    // A ring with a dot inside; the dwell fills a second ring around it.
    SceneObject& reticle = SceneKit::WorldCanvas(scene, name, {100, 100}, 10, 1000);
    Image& dot = SceneKit::Picture(reticle, "Dot", {{0.3f, 0.3f}, {0.7f, 0.7f}}, Theme::kText);
    dot.ringWidth = 7;
    dot.shadow = {6, {0, 0}, {0, 0, 0, 0.5f}};
    dot.cornerRadius = 20;
    SceneKit::Picture(reticle, "Centre", {{0.45f, 0.45f}, {0.55f, 0.55f}}, Theme::kText).cornerRadius =
        Theme::Radius::kPill;
    if (timer) {
        Image& fill = SceneKit::Picture(reticle, "VRreticleTimer", Area::Whole(), Theme::kAccentHover);
        fill.ringWidth = 10;
        fill.type = ImageType::Filled;
        fill.fillMethod = FillMethod::Radial360;
        fill.fillAmount = 0;
        *timer = fill.Object().GetHandle();
    }
    reticle.SetActive(false);
    return reticle;
}

void HeadTrackingAndController(Scene& scene) {
    SceneObject& camera = *scene.Find("Main Camera");
    camera.AddComponent<HeadTracker>();

    SceneObject& controller = scene.CreateRoot("Controller");
    SceneObject& controllerRoot = controller.AddChild("ControllerRoot");
    SceneObject& gearVR = controllerRoot.AddChild("GearVRController");
    gearVR.GetTransform().SetLocalScale({0.04f, 0.03f, 0.12f});
    gearVR.AddComponent<MeshRenderer>().mesh = MeshKind::Box;
    SceneObject& oculusGo = controllerRoot.AddChild("OculusGoController");
    oculusGo.GetTransform().SetLocalScale({0.04f, 0.03f, 0.1f});
    oculusGo.AddComponent<MeshRenderer>().mesh = MeshKind::Box;
    oculusGo.SetActive(false);
    controllerRoot.SetActive(false);
    auto& helper = controller.AddComponent<MyControllerHelper>();
    helper.m_gearVRController = gearVR.GetHandle();
    helper.m_oculusGoController = oculusGo.GetHandle();

    SceneObject& object = scene.CreateRoot("InputManager");
    InputManager& manager = object.AddComponent<InputManager>();
    manager.m_mainCamera = camera.GetHandle();
    manager.m_oculusInputModality = InputModality::OculusController;
    manager.m_cardboardInputModality = InputModality::GazeTime;

    GazeTimeInput& gaze = object.AddChild("GazeTimeInput").AddComponent<GazeTimeInput>();
    gaze.m_mainCamera = camera.GetHandle();
    gaze.m_cnvReticle = Reticle(scene, "CanvasReticle", &gaze.m_VRreticleTimer).GetHandle();

    MouseInput& mouse = object.AddChild("MouseInput").AddComponent<MouseInput>();
    mouse.m_mainCamera = camera.GetHandle();

    OculusControllerInput& hand = object.AddChild("OculusControllerInput").AddComponent<OculusControllerInput>();
    hand.m_mainCamera = camera.GetHandle();
    hand.m_controller = controller.GetHandle();
    hand.m_controllerRoot = controllerRoot.GetHandle();
    SceneObject& handReticle = Reticle(scene, "ControllerReticle", nullptr);
    hand.m_cnvReticle = handReticle.GetHandle();
    hand.m_reticle = handReticle.GetHandle();

    manager.m_gazeTimeInput = gaze.GetHandle<BaseInput>();
    manager.m_mouseInput = mouse.GetHandle<BaseInput>();
    manager.m_oculusInput = hand.GetHandle<BaseInput>();
}
}  // namespace

CatalogManager& HeadsetRoomKit::Build(Scene& scene) {
    HeadTrackingAndController(scene);
    CatalogManager& manager = scene.CreateRoot("CatalogManager").AddComponent<CatalogManager>();
    manager.m_bDebug = true;
    Room(scene, manager);
    Catalog(scene, manager);
    Special(scene, kMagazine, manager.m_vuvoroDadeMagazine, manager.m_vuvoroDadeMagazineSh,
            manager.m_vuvoroDadeSelector, manager.m_vuvoroDadeHighlight3D);
    Special(scene, kBook, manager.m_book, manager.m_bookSh, manager.m_bookSelector, manager.m_bookHighlight3D);
    Posters(scene);
    return manager;
}

}  // namespace Quenby
