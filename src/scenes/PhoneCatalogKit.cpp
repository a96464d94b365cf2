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
#include "presentation/Theme.h"
#include "scenes/SceneKit.h"

namespace Quenby {

using namespace Platform;

namespace {
constexpr Vec2 kReference{1080, 1920};
// One list card: 1016 x 256 units, 288 apart (the gap shows the card's shadow).
constexpr Vec2 kItemSize{1016, 256};
constexpr float kItemSpacing = 288;
// The screen from the top: the bar, the row of tags, the list (or the details in their place).
constexpr float kBarBottom = 0.93f, kTagsBottom = 0.875f;

// The tag buttons: the first is selected after the build.
constexpr const char* kTags[] = {"#highlights", "#live", "#livevr", "#shortfilm", "#shortfilmvr", "#zezavaz2019"};
constexpr int kTagFont = Theme::Type::kLabel;

// A chip's width for its name: about 0.6 of the font size a character, with room each side (a
// name a little wider still fits by shrinking).
float ChipWidth(const std::string& name) {
    return static_cast<float>(name.size()) * kTagFont * 0.6f + 2 * Theme::Space::kXl;
}

SceneObject& Named(SceneObject& parent, const char* name) {
    SceneObject* found = parent.Find(name);
    if (!found) throw std::logic_error(std::string("phone scene: no \"") + name + "\" under " + parent.Name());
    return *found;
}

template <typename T>
Handle<T> HandleOf(T& component) {
    return component.template GetHandle<T>();
}

// A small label on a dark pill, over a picture.
SceneObject& Badge(SceneObject& parent, const std::string& name, Area area, const std::string& text) {
    SceneObject& badge = SceneKit::Element(parent, name, area);
    Image& plate = badge.AddComponent<Image>();
    plate.color = Theme::kPlate;
    plate.cornerRadius = Theme::Radius::kPill;
    plate.raycastTarget = false;
    SceneKit::Label(badge, name + "Text", {{0, 0}, {1, 1}, Theme::Space::kXs}, text, Theme::Type::kSmall);
    return badge;
}

// One row of the list, as the catalog instantiates it under the list root.
void BuildItem(SceneObject& row) {
    auto& rect = row.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.SetSizeAroundAnchor(kItemSize);
    Image& card = row.AddComponent<Image>();
    card.color = Theme::kRaised;
    card.cornerRadius = Theme::Radius::kLarge;
    card.shadow = Theme::Elevation::kCard;
    auto& item = row.AddComponent<ContentSelectorNoVR>();
    auto& button = row.AddComponent<Platform::Button>();
    auto& target = row.AddComponent<InputTarget>();
    target.m_type = ButtonId::Button_VideoSelector;
    target.m_entityToNotify = HandleOf<BaseEntity>(item);
    button.onClick.AddListener([handle = HandleOf(target)] {
        if (InputTarget* t = handle.Get()) t->Callback_OnClick();
    });
    item.m_button = HandleOf(button);

    // The thumbnail 16:9 on the left, rounded; the title and one line of description beside it.
    Area thumbArea{{0.0f, 0.0f}, {0.42f, 1}, Theme::Space::kM};
    Image& placeholder = SceneKit::Picture(row, "ThumbDefault", thumbArea, Theme::kPlaceholder);
    placeholder.cornerRadius = Theme::Radius::kMedium;
    item.m_thumbDefault = placeholder.Object().GetHandle();
    // The picture's rectangle is a square as wide as the area: the item scales it to the picture's
    // shape (a 16:9 picture to 9/16 of its height), which then fills the 16:9 area.
    const float thumbWidth = 0.42f * kItemSize.x - 2 * Theme::Space::kM;
    Image& thumb = SceneKit::Picture(row, "Thumb", {{0, 0.5f}, {0.42f, 0.5f}}, Color::White());
    auto& thumbRect = *thumb.Object().GetComponent<RectTransform>();
    thumbRect.offsetMin = {Theme::Space::kM, -thumbWidth / 2};
    thumbRect.offsetMax = {-Theme::Space::kM, thumbWidth / 2};
    thumbRect.Layout();
    thumb.cornerRadius = Theme::Radius::kMedium;
    thumb.Object().SetActive(false);
    item.m_thumb = HandleOf(thumb);
    SceneObject& loading = SceneKit::Element(row, "Loading", {{0.17f, 0.38f}, {0.25f, 0.62f}});
    Image& spinner = SceneKit::Picture(loading, "Spinner", Area::Whole(), Theme::kTextSecondary);
    spinner.ringWidth = Theme::Space::kS;
    item.m_loading = loading.GetHandle();
    // Badges on the picture: 360° and 3D at its top right, the length at its bottom right.
    item.m_logo360 = Badge(row, "Logo360", {{0.31f, 0.72f}, {0.405f, 0.91f}}, "360°").GetHandle();
    item.m_logo3D = Badge(row, "Logo3D", {{0.225f, 0.72f}, {0.3f, 0.91f}}, "3D").GetHandle();
    SceneObject& length = Badge(row, "Length", {{0.3f, 0.09f}, {0.405f, 0.28f}}, "");
    item.m_lengthBadge = length.GetHandle();
    item.m_txtLength = HandleOf(*length.Child(0).GetComponent<Text>());
    const Area titleArea{{0.44f, 0.5f}, {0.97f, 0.9f}};
    for (const char* name : {"TitleRich", "Title"})
        SceneKit::Label(row, name, titleArea, "", Theme::Type::kTitle).alignment = TextAlignment::Left;
    item.m_txtTitle = HandleOf(*Named(row, "TitleRich").GetComponent<Text>());
    item.m_txtTitleSimple = HandleOf(*Named(row, "Title").GetComponent<Text>());
    SceneObject& info = SceneKit::Element(row, "InfoPanel", {{0.44f, 0.14f}, {0.97f, 0.44f}});
    item.m_infoPanel = info.GetHandle();
    Text& line = SceneKit::Label(info, "Info", Area::Whole(), "", Theme::Type::kLabel);
    line.color = Theme::kTextSecondary;
    line.minFontScale = 1;  // one line, cut with an ellipsis
    line.alignment = TextAlignment::Left;
    item.m_txtInfo = HandleOf(line);
}

// Buttons addressed to the catalog, which is made last.
using CatalogTargets = std::vector<InputTarget*>;

void BuildQuitButtons(SceneObject& quit, CatalogTargets& toCatalog) {
    toCatalog.push_back(&SceneKit::TapTarget(quit, "btnQuitConfirm", {{0.06f, 0.1f}, {0.48f, 0.42f}},
                                             ButtonId::Button_Quit, "lbl_quit", nullptr, ControlStyle::Primary));
    toCatalog.push_back(&SceneKit::TapTarget(quit, "btnCancelQuit", {{0.52f, 0.1f}, {0.94f, 0.42f}},
                                             ButtonId::Button_CancelQuit, "lbl_cancel", nullptr));
}

ContentDetails& BuildDetails(SceneObject& canvas, SceneObject& panels, CatalogTargets& toCatalog) {
    SceneObject& panel = SceneKit::Panel(canvas, "ContentDetails", {{0, 0}, {1, kBarBottom}}, Theme::kBackground);
    auto& details = panel.AddComponent<ContentDetails>();

    Area thumbArea{{0.04f, 0.6f}, {0.96f, 0.98f}};
    Image& placeholder = SceneKit::Picture(panel, "DetailsThumbDefault", thumbArea, Theme::kPlaceholder);
    placeholder.cornerRadius = Theme::Radius::kLarge;
    details.m_thumbDefault = placeholder.Object().GetHandle();
    Image& thumb = SceneKit::Picture(panel, "DetailsThumb", thumbArea, Color::White());
    thumb.cornerRadius = Theme::Radius::kLarge;
    thumb.shadow = Theme::Elevation::kCard;
    thumb.Object().SetActive(false);
    details.m_thumb = HandleOf(thumb);
    details.m_txtTitle = HandleOf(SceneKit::Label(panel, "txtDetailsTitle", Area::Band(0.52f, 0.59f, Theme::Space::kXl),
                                                  "", Theme::Type::kHeadline));
    Text& info =
        SceneKit::Label(panel, "txtDetailsInfo", Area::Band(0.41f, 0.51f, Theme::Space::kXl), "", Theme::Type::kBody);
    info.color = Theme::kTextSecondary;
    details.m_txtInfo = HandleOf(info);
    // The mean of the votes, their number, and the way to the votes per star.
    SceneObject& ratingRow = SceneKit::Element(panel, "RatingRow", {{0.04f, 0.31f}, {0.96f, 0.39f}});
    Text& star =
        SceneKit::Label(ratingRow, "lblRatingStar", {{0, 0}, {0.1f, 1}}, Theme::Icon::kStar, Theme::Type::kHeadline);
    star.color = Theme::kStar;
    details.m_ratingStarLit = star.Object().GetHandle();
    Text& noStar = SceneKit::Label(ratingRow, "lblRatingStarOff", {{0, 0}, {0.1f, 1}}, Theme::Icon::kStarOutline,
                                   Theme::Type::kHeadline);
    noStar.color = Theme::kTextSecondary;
    noStar.Object().SetActive(false);
    details.m_ratingStarUnlit = noStar.Object().GetHandle();
    details.m_txtRating =
        HandleOf(SceneKit::Label(ratingRow, "txtDetailsRating", {{0.1f, 0}, {0.3f, 1}}, "", Theme::Type::kHeadline));
    details.m_txtNumVotes =
        HandleOf(SceneKit::Label(ratingRow, "txtDetailsNumVotes", {{0.3f, 0}, {0.4f, 1}}, "", Theme::Type::kBody));
    Text& votes = SceneKit::Label(ratingRow, "lbl_votes", {{0.4f, 0}, {0.55f, 1}}, "votes", Theme::Type::kBody);
    votes.color = Theme::kTextSecondary;
    SceneKit::TapTarget(ratingRow, "btnRatings", {{0.6f, 0.05f}, {1, 0.95f}}, ButtonId::Button_Ratings, "lbl_ratings",
                        &details);

    SceneKit::TapTarget(panel, "btnPlay", {{0.04f, 0.17f}, {0.96f, 0.28f}}, ButtonId::Button_VideoSelector, "lbl_play",
                        &details, ControlStyle::Primary);
    SceneKit::TapTarget(panel, "btnVote", {{0.04f, 0.04f}, {0.48f, 0.14f}}, ButtonId::Button_Vote, "lbl_vote",
                        &details);
    toCatalog.push_back(&SceneKit::TapTarget(panel, "btnShare", {{0.52f, 0.04f}, {0.96f, 0.14f}},
                                             ButtonId::Button_Share, "lbl_share", nullptr));

    SceneObject& ratings = Named(panels, "PanelRatings");
    SceneKit::Label(ratings, "lbl_ratings_title", Area::Band(0.82f, 0.97f, Theme::Space::kS), "Ratings",
                    Theme::Type::kTitle);
    // One row per star value: its stars on the left, a bar with its count (a child of the counts' root) on the right.
    SceneObject& names = SceneKit::Element(ratings, "StarValues", {{0, 0.25f}, {0.5f, 0.84f}, Theme::Space::kL});
    const Area countsArea{{0.5f, 0.25f}, {1, 0.84f}, Theme::Space::kL};
    SceneObject& tracks = SceneKit::Element(ratings, "VoteTracks", countsArea);
    SceneObject& votesRoot = SceneKit::Element(ratings, "NumVotesRoot", countsArea);
    for (int i = 0; i < 5; ++i) {
        float bottom = 0.8f - 0.2f * static_cast<float>(i);
        Area row = Area::Band(bottom + 0.02f, bottom + 0.18f);
        std::string stars;
        for (int k = 0; k <= i; ++k) stars += Theme::Icon::kStar;
        Text& starsLabel = SceneKit::Label(names, "lblStars" + std::to_string(i + 1), row, stars, Theme::Type::kLabel);
        starsLabel.color = Theme::kStar;
        Image& track = SceneKit::Picture(tracks, "VoteTrack" + std::to_string(i + 1), row, Theme::kRaised);
        track.cornerRadius = Theme::Radius::kPill;
        Image& share = SceneKit::ProgressBar(track.Object(), "VoteShare" + std::to_string(i + 1), Area::Whole(), 0);
        share.cornerRadius = Theme::Radius::kPill;
        details.m_imgVoteShares[static_cast<std::size_t>(i)] = HandleOf(share);
        SceneKit::Label(votesRoot, "txtVotes" + std::to_string(i + 1), row, "", Theme::Type::kLabel);
    }
    details.m_trNumVotesRoot = votesRoot.GetHandle();
    SceneKit::TapTarget(ratings, "btnCloseRatings", {{0.3f, 0.04f}, {0.7f, 0.2f}}, ButtonId::Button_CloseRatingsPanels,
                        "lbl_close", &details);

    SceneObject& myVote = Named(panels, "PanelMyVote");
    SceneKit::Label(myVote, "lbl_vote_title", Area::Band(0.82f, 0.97f, Theme::Space::kS), "Your vote",
                    Theme::Type::kTitle);
    SceneObject& stars = SceneKit::Element(myVote, "MyVoteRoot", Area::Band(0.55f, 0.82f, Theme::Space::kL));
    for (int i = 0; i < 5; ++i) {
        float left = 0.2f * static_cast<float>(i);
        InputTarget& star =
            SceneKit::TapTarget(stars, "btnStar" + std::to_string(i + 1), {{left + 0.02f, 0}, {left + 0.18f, 1}},
                                ButtonId::Button_Star, "", &details, ControlStyle::Icon);
        star.m_id = i;
        // The lit icon is the star's first child; the outline under it shows an unlit star.
        Text& lit = SceneKit::Label(star.Object(), "StarOn" + std::to_string(i + 1), Area::Whole(), Theme::Icon::kStar,
                                    Theme::Type::kDisplay);
        lit.color = Theme::kStar;
        lit.Object().SetActive(false);
        Text& unlit = SceneKit::Label(star.Object(), "StarOff" + std::to_string(i + 1), Area::Whole(),
                                      Theme::Icon::kStarOutline, Theme::Type::kDisplay);
        unlit.color = Theme::kTextSecondary;
    }
    details.m_trMyVoteRoot = stars.GetHandle();
    details.m_txtThanksForVoting =
        SceneKit::Label(myVote, "txtThanksForVoting", Area::Band(0.33f, 0.5f, Theme::Space::kL), "Thank you for voting",
                        Theme::Type::kBody)
            .Object()
            .GetHandle();
    details.m_txtThanksForVoting.Get()->SetActive(false);
    SceneKit::TapTarget(myVote, "btnSendVote", {{0.06f, 0.05f}, {0.48f, 0.25f}}, ButtonId::Button_SendVote, "lbl_ok",
                        &details, ControlStyle::Primary);
    SceneKit::TapTarget(myVote, "btnCloseVote", {{0.52f, 0.05f}, {0.94f, 0.25f}}, ButtonId::Button_CloseVotePanel,
                        "lbl_close", &details);
    return details;
}
}  // namespace

void PhoneCatalogKit::Build(Scene& scene, SceneObject& panels, SceneObject& viewer) {
    // Under the scene's panels: the panels and the message line are drawn over the catalog.
    SceneObject& canvas = SceneKit::ScreenCanvas(scene, "CanvasCatalog", kReference, -1);
    CatalogTargets toCatalog;

    SceneKit::Panel(canvas, "Background", Area::Whole(), Theme::kBackground);
    // The bar: Exit, Back, the search field (shown while searching), Search; the Viewer button of
    // the scene sits at its right end.
    SceneObject& bar = SceneKit::Panel(canvas, "TopBar", Area::Band(kBarBottom, 1), Theme::kSurface);
    bar.GetComponent<Image>()->shadow = Theme::Elevation::kCard;
    InputTarget& exit = SceneKit::TapTarget(bar, "btnExit", {{0.01f, 0.12f}, {0.16f, 0.88f}}, ButtonId::Button_Exit,
                                            "lbl_exit", nullptr, ControlStyle::Quiet);
    InputTarget& back = SceneKit::TapTarget(bar, "btnBack", {{0.17f, 0.12f}, {0.32f, 0.88f}}, ButtonId::Button_Back,
                                            "lbl_back", nullptr, ControlStyle::Quiet);
    InputTarget& search = SceneKit::TapTarget(bar, "btnSearch", {{0.64f, 0.12f}, {0.79f, 0.88f}},
                                              ButtonId::Button_Search, "lbl_search", nullptr, ControlStyle::Quiet);
    toCatalog.insert(toCatalog.end(), {&exit, &back, &search});
    Image& searchMark =
        SceneKit::Picture(search.Object(), "SearchHighlight", {{0.2f, 0}, {0.8f, 0.07f}}, Theme::kAccent);
    searchMark.cornerRadius = Theme::Radius::kPill;

    SceneObject& searchPanel = SceneKit::Panel(bar, "PanelSearch", {{0.33f, 0.14f}, {0.63f, 0.86f}}, Color::Clear());
    SceneObject& fieldObject = SceneKit::Element(searchPanel, "inpSearch", Area::Whole());
    Image& fieldSurface = fieldObject.AddComponent<Image>();
    fieldSurface.color = Theme::kRaised;
    fieldSurface.cornerRadius = Theme::Radius::kPill;
    auto& field = fieldObject.AddComponent<InputField>();
    field.textComponent = HandleOf(
        SceneKit::Label(fieldObject, "txtSearch", {{0, 0}, {0.8f, 1}, Theme::Space::kS}, "", Theme::Type::kLabel));
    // The clear button empties the field (and so the search).
    SceneObject& clear = SceneKit::Element(fieldObject, "btnClearSearch", {{0.8f, 0}, {1, 1}, Theme::Space::kXs});
    SceneKit::Dress(clear, "lbl_clear", ControlStyle::Icon);
    clear.AddComponent<Platform::Button>().onClick.AddListener([handle = HandleOf(field)] {
        if (InputField* f = handle.Get()) f->SetValue("");
    });

    // The tags: chips as wide as their names in a row under the bar, which a drag scrolls sideways.
    SceneObject& side = SceneKit::Panel(canvas, "PanelLeft", Area::Band(kTagsBottom, kBarBottom), Theme::kBackground);
    SceneObject& row = SceneKit::Element(side, "TagRow", Area::Whole());
    row.AddComponent<RectMask>();
    auto& rowScroll = row.AddComponent<ScrollRect>();
    rowScroll.axis = ScrollAxis::Horizontal;
    SceneObject& tags = SceneKit::Element(row, "CategoriesRoot", {{0, 0}, {0, 1}});
    auto& tagsRect = *tags.GetComponent<RectTransform>();
    tagsRect.pivot = {0, 0.5f};
    rowScroll.content = HandleOf(tagsRect);
    SceneObject* highlights = nullptr;
    constexpr std::size_t kTagCount = sizeof kTags / sizeof *kTags;
    float left = Theme::Space::kM;
    for (std::size_t i = 0; i < kTagCount; ++i) {
        InputTarget& target =
            SceneKit::TapTarget(tags, std::string("btnTag") + kTags[i], {{0, 0.14f}, {0, 0.86f}},
                                ButtonId::Button_ContentCategory, kTags[i], nullptr, ControlStyle::Chip);
        target.Object().Child(0).GetComponent<Text>()->fontSize = kTagFont;
        auto& chip = *target.Object().GetComponent<RectTransform>();
        const float width = ChipWidth(kTags[i]);
        chip.offsetMin = Vec2{left, chip.offsetMin->y};
        chip.offsetMax = Vec2{left + width, chip.offsetMax->y};
        chip.Layout();
        left += width + Theme::Space::kS;
        toCatalog.push_back(&target);
        auto& selector = target.Object().AddComponent<ContentCategorySelector>();
        selector.m_tag = kTags[i];
        Image& selection =
            SceneKit::Picture(target.Object(), "Selection", {{0.25f, 0}, {0.75f, 0.08f}}, Theme::kAccent);
        selection.cornerRadius = Theme::Radius::kPill;
        selector.m_selection = selection.Object().GetHandle();
        if (i == 0) highlights = &target.Object();
    }
    tagsRect.offsetMax = Vec2{left + Theme::Space::kS, tagsRect.offsetMax->y};
    tagsRect.Layout();

    SceneObject& view = SceneKit::Element(canvas, "ListView", Area::Band(0, kTagsBottom));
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
    catalog.m_btnViewer = viewer.GetHandle();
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
