#include "scenes/PhoneCatalogKit.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/CatalogManagerNoVR.h"
#include "catalog/ContentCategorySelector.h"
#include "catalog/ContentDetails.h"
#include "catalog/ContentSelectorNoVR.h"
#include "input/InputTarget.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
constexpr Vec2 kReference{1080, 1920};
// One list row: 1000 x 260 units, 280 apart, the first one 10 below the top.
constexpr Vec2 kItemSize{1000, 260};
constexpr float kItemSpacing = 280;
const Color kBar{0.1f, 0.12f, 0.16f, 1};
const Color kRow{0.16f, 0.18f, 0.24f, 1};
const Color kMark{0.95f, 0.75f, 0.2f, 1};

// The tag buttons: the first is selected after the build.
constexpr const char* kTags[] = {"#highlights", "#live", "#livevr", "#shortfilm", "#shortfilmvr", "#zezavaz2019"};

SceneObject& Named(SceneObject& parent, const char* name) {
    SceneObject* found = parent.Find(name);
    if (!found) throw std::logic_error(std::string("phone scene: no \"") + name + "\" under " + parent.Name());
    return *found;
}

template <typename T>
Handle<T> HandleOf(T& component) {
    return component.template GetHandle<T>();
}

// One row of the list, as the catalog instantiates it under the list root.
void BuildItem(SceneObject& row) {
    auto& rect = row.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.SetSizeAroundAnchor(kItemSize);
    row.AddComponent<Image>().color = kRow;
    auto& item = row.AddComponent<ContentSelectorNoVR>();
    auto& button = row.AddComponent<Platform::Button>();
    auto& target = row.AddComponent<InputTarget>();
    target.m_type = ButtonId::Button_VideoSelector;
    target.m_entityToNotify = HandleOf<BaseEntity>(item);
    button.onClick.AddListener([handle = HandleOf(target)] {
        if (InputTarget* t = handle.Get()) t->Callback_OnClick();
    });
    item.m_button = HandleOf(button);

    Area thumbArea{{0.02f, 0.08f}, {0.4f, 0.92f}};
    item.m_thumbDefault =
        SceneKit::Picture(row, "ThumbDefault", thumbArea, {0.3f, 0.3f, 0.35f, 1}).Object().GetHandle();
    Image& thumb = SceneKit::Picture(row, "Thumb", thumbArea, Color::White());
    thumb.Object().SetActive(false);
    item.m_thumb = HandleOf(thumb);
    SceneObject& loading = SceneKit::Element(row, "Loading", {{0.17f, 0.35f}, {0.25f, 0.65f}});
    SceneKit::Picture(loading, "Spinner", Area::Whole(), Color::White());
    item.m_loading = loading.GetHandle();
    item.m_logo360 = SceneKit::Label(row, "Logo360", {{0.3f, 0.7f}, {0.4f, 0.92f}}, "360°", 32).Object().GetHandle();
    item.m_txtTitle = HandleOf(SceneKit::Label(row, "TitleRich", {{0.43f, 0.55f}, {0.98f, 0.92f}}, "", 44));
    item.m_txtTitleSimple = HandleOf(SceneKit::Label(row, "Title", {{0.43f, 0.55f}, {0.98f, 0.92f}}, "", 44));
    SceneObject& info = SceneKit::Element(row, "InfoPanel", {{0.43f, 0.08f}, {0.98f, 0.52f}});
    item.m_infoPanel = info.GetHandle();
    item.m_txtInfo = HandleOf(SceneKit::Label(info, "Info", Area::Whole(), "", 30));
}

// Buttons addressed to the catalog, which is made last.
using CatalogTargets = std::vector<InputTarget*>;

void BuildQuitButtons(SceneObject& quit, CatalogTargets& toCatalog) {
    toCatalog.push_back(&SceneKit::TapTarget(quit, "btnQuitConfirm", {{0.1f, 0.1f}, {0.45f, 0.45f}},
                                             ButtonId::Button_Quit, "lbl_quit", nullptr));
    toCatalog.push_back(&SceneKit::TapTarget(quit, "btnCancelQuit", {{0.55f, 0.1f}, {0.9f, 0.45f}},
                                             ButtonId::Button_CancelQuit, "lbl_cancel", nullptr));
}

ContentDetails& BuildDetails(SceneObject& canvas, SceneObject& panels, CatalogTargets& toCatalog) {
    SceneObject& panel = SceneKit::Panel(canvas, "ContentDetails", {{0, 0}, {1, 0.84f}}, kBar);
    auto& details = panel.AddComponent<ContentDetails>();

    Area thumbArea{{0.05f, 0.62f}, {0.95f, 0.98f}};
    details.m_thumbDefault =
        SceneKit::Picture(panel, "DetailsThumbDefault", thumbArea, {0.3f, 0.3f, 0.35f, 1}).Object().GetHandle();
    Image& thumb = SceneKit::Picture(panel, "DetailsThumb", thumbArea, Color::White());
    thumb.Object().SetActive(false);
    details.m_thumb = HandleOf(thumb);
    details.m_txtTitle = HandleOf(SceneKit::Label(panel, "txtDetailsTitle", Area::Band(0.54f, 0.61f, 30), "", 52));
    details.m_txtInfo = HandleOf(SceneKit::Label(panel, "txtDetailsInfo", Area::Band(0.4f, 0.53f, 30), "", 36));
    details.m_txtRating = HandleOf(SceneKit::Label(panel, "txtDetailsRating", {{0.05f, 0.3f}, {0.3f, 0.39f}}, "", 56));
    details.m_txtNumVotes =
        HandleOf(SceneKit::Label(panel, "txtDetailsNumVotes", {{0.3f, 0.3f}, {0.5f, 0.39f}}, "", 40));

    SceneKit::TapTarget(panel, "btnPlay", {{0.05f, 0.15f}, {0.48f, 0.27f}}, ButtonId::Button_VideoSelector, "lbl_play",
                        &details);
    SceneKit::TapTarget(panel, "btnVote", {{0.52f, 0.15f}, {0.95f, 0.27f}}, ButtonId::Button_Vote, "lbl_vote",
                        &details);
    SceneKit::TapTarget(panel, "btnRatings", {{0.52f, 0.3f}, {0.95f, 0.39f}}, ButtonId::Button_Ratings, "lbl_ratings",
                        &details);
    toCatalog.push_back(&SceneKit::TapTarget(panel, "btnShare", {{0.05f, 0.02f}, {0.48f, 0.13f}},
                                             ButtonId::Button_Share, "lbl_share", nullptr));

    SceneObject& ratings = Named(panels, "PanelRatings");
    // One row per star value: its name on the left, its count (a child of the counts' root) on the right.
    SceneObject& names = SceneKit::Element(ratings, "StarValues", {{0, 0.25f}, {0.5f, 0.95f}, 20});
    SceneObject& votesRoot = SceneKit::Element(ratings, "NumVotesRoot", {{0.5f, 0.25f}, {1, 0.95f}, 20});
    for (int i = 0; i < 5; ++i) {
        float bottom = 0.8f - 0.2f * static_cast<float>(i);
        Area row = Area::Band(bottom, bottom + 0.18f);
        SceneKit::Label(names, "lblStars" + std::to_string(i + 1), row, std::to_string(i + 1) + " *", 40);
        SceneKit::Label(votesRoot, "txtVotes" + std::to_string(i + 1), row, "", 40);
    }
    details.m_trNumVotesRoot = votesRoot.GetHandle();
    SceneKit::TapTarget(ratings, "btnCloseRatings", {{0.3f, 0.03f}, {0.7f, 0.2f}}, ButtonId::Button_CloseRatingsPanels,
                        "lbl_close", &details);

    SceneObject& myVote = Named(panels, "PanelMyVote");
    SceneObject& stars = SceneKit::Element(myVote, "MyVoteRoot", Area::Band(0.55f, 0.85f, 20));
    for (int i = 0; i < 5; ++i) {
        float left = 0.2f * static_cast<float>(i);
        InputTarget& star =
            SceneKit::TapTarget(stars, "btnStar" + std::to_string(i + 1), {{left + 0.02f, 0}, {left + 0.18f, 1}},
                                ButtonId::Button_Star, "lbl_star", &details);
        star.m_id = i;
        // The lit icon is the star's first child.
        SceneObject& lit = star.Object().Child(0);
        lit.SetName("StarOn" + std::to_string(i + 1));
        star.Object().Child(0).SetActive(false);
    }
    details.m_trMyVoteRoot = stars.GetHandle();
    details.m_txtThanksForVoting =
        SceneKit::Label(myVote, "txtThanksForVoting", Area::Band(0.35f, 0.5f, 20), "Thank you for voting", 40)
            .Object()
            .GetHandle();
    details.m_txtThanksForVoting.Get()->SetActive(false);
    SceneKit::TapTarget(myVote, "btnSendVote", {{0.1f, 0.05f}, {0.45f, 0.25f}}, ButtonId::Button_SendVote, "lbl_ok",
                        &details);
    SceneKit::TapTarget(myVote, "btnCloseVote", {{0.55f, 0.05f}, {0.9f, 0.25f}}, ButtonId::Button_CloseVotePanel,
                        "lbl_close", &details);
    return details;
}
}  // namespace

void PhoneCatalogKit::Build(Scene& scene, SceneObject& panels) {
    // Under the scene's panels: the panels and the message line are drawn over the catalog.
    SceneObject& canvas = SceneKit::ScreenCanvas(scene, "CanvasCatalog", kReference, -1);
    CatalogTargets toCatalog;

    SceneObject& bar = SceneKit::Panel(canvas, "TopBar", Area::Band(0.92f, 1), kBar);
    InputTarget& exit =
        SceneKit::TapTarget(bar, "btnExit", {{0.02f, 0.1f}, {0.2f, 0.9f}}, ButtonId::Button_Exit, "lbl_exit", nullptr);
    InputTarget& back =
        SceneKit::TapTarget(bar, "btnBack", {{0.22f, 0.1f}, {0.4f, 0.9f}}, ButtonId::Button_Back, "lbl_back", nullptr);
    InputTarget& search = SceneKit::TapTarget(bar, "btnSearch", {{0.42f, 0.1f}, {0.6f, 0.9f}}, ButtonId::Button_Search,
                                              "lbl_search", nullptr);
    toCatalog.insert(toCatalog.end(), {&exit, &back, &search});
    Image& searchMark = SceneKit::Picture(search.Object(), "SearchHighlight", Area::Band(0, 0.1f), kMark);

    SceneObject& searchPanel = SceneKit::Panel(canvas, "PanelSearch", Area::Band(0.86f, 0.92f), kBar);
    SceneObject& fieldObject = SceneKit::Element(searchPanel, "inpSearch", Area{{0.02f, 0.1f}, {0.98f, 0.9f}});
    fieldObject.AddComponent<Image>().color = kRow;
    auto& field = fieldObject.AddComponent<InputField>();
    field.textComponent = HandleOf(SceneKit::Label(fieldObject, "txtSearch", Area{{0, 0}, {1, 1}, 10}, "", 40));

    SceneObject& side = SceneKit::Panel(canvas, "PanelLeft", Area::Band(0.78f, 0.86f), kBar);
    SceneObject& tags = SceneKit::Element(side, "CategoriesRoot", Area::Whole());
    SceneObject* highlights = nullptr;
    constexpr std::size_t kTagCount = sizeof kTags / sizeof *kTags;
    constexpr float kTagWidth = 1.0f / kTagCount;
    for (std::size_t i = 0; i < kTagCount; ++i) {
        float left = kTagWidth * static_cast<float>(i);
        InputTarget& target = SceneKit::TapTarget(tags, std::string("btnTag") + kTags[i],
                                                  {{left + 0.005f, 0.1f}, {left + kTagWidth - 0.005f, 0.9f}},
                                                  ButtonId::Button_ContentCategory, kTags[i], nullptr);
        toCatalog.push_back(&target);
        auto& selector = target.Object().AddComponent<ContentCategorySelector>();
        selector.m_tag = kTags[i];
        selector.m_selection =
            SceneKit::Picture(target.Object(), "Selection", Area::Band(0, 0.08f), kMark).Object().GetHandle();
        if (i == 0) highlights = &target.Object();
    }

    SceneObject& view = SceneKit::Element(canvas, "ListView", Area::Band(0, 0.78f));
    view.AddComponent<RectMask>();
    auto& scroll = view.AddComponent<ScrollRect>();
    SceneObject& contents = view.AddChild("Contents");
    auto& contentsRect = contents.AddComponent<RectTransform>();
    contentsRect.anchorMin = {0, 1};
    contentsRect.anchorMax = {1, 1};
    contentsRect.pivot = {0.5f, 1};
    scroll.content = HandleOf(contentsRect);

    Text& noMatch = SceneKit::Label(canvas, "txtNoMatch", Area::Band(0.6f, 0.68f, 20), "", 40);
    noMatch.Object().SetActive(false);

    ContentDetails& details = BuildDetails(canvas, panels, toCatalog);
    BuildQuitButtons(Named(panels, "PanelQuit"), toCatalog);

    // The catalog must start after everything it shows and hides (a component under a hidden
    // object does not start until it is shown), so it is made last.
    auto& catalog = scene.CreateRoot("CatalogManagerNoVR").AddComponent<CatalogManagerNoVR>();
    catalog.m_bDebug = true;
    catalog.m_cnvCatalog = canvas.GetHandle();
    catalog.m_contentTop = kItemSpacing * 0.5f;
    catalog.m_contentHeigth = kItemSpacing;
    if (SceneObject* camera = scene.FindAnywhere("Main Camera")) catalog.m_mainCamera = camera->GetHandle();
    catalog.m_btnExit = exit.Object().GetHandle();
    catalog.m_btnBack = back.Object().GetHandle();
    catalog.m_btnSearchHighlight = searchMark.Object().GetHandle();
    catalog.m_pnlSearch = searchPanel.GetHandle();
    catalog.m_pnlLeft = side.GetHandle();
    catalog.m_categoriesRoot = tags.GetHandle();
    catalog.m_btnHighlights = highlights->GetHandle();
    catalog.m_contentsRoot = contents.GetHandle();
    catalog.m_contentSelectorPrefab.name = "ContentSelector";
    catalog.m_contentSelectorPrefab.build = BuildItem;
    catalog.m_contentDetails = HandleOf(details);
    catalog.m_btnPlayContent = Named(details.Object(), "btnPlay").GetHandle();
    catalog.m_pnlQuit = Named(panels, "PanelQuit").GetHandle();
    catalog.m_txtNoMatch = HandleOf(noMatch);
    for (InputTarget* target : toCatalog) target->m_entityToNotify = HandleOf<BaseEntity>(catalog);
    Handle<CatalogManagerNoVR> handle = HandleOf(catalog);
    field.onValueChanged.AddListener([handle](const std::string& text) {
        if (auto* c = handle.Get()) c->Callback_SearchFieldValueChanged(text);
    });
    field.onEndEdit.AddListener([handle](const std::string& text) {
        if (auto* c = handle.Get()) c->Callback_SearchFieldEndEdit(text);
    });
}

}  // namespace Quenby
