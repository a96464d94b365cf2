/*
 * Builds the viewer's catalog room from the parsed catalog and runs it by states and messages. A
 * create message sorts the records by tag, fills the highlights page, the category strips, the
 * magazine and the book, passes the posters on, and then enters Highlights. Clicks and swipes
 * change just the current category and page number; Update slides the strip towards that page and
 * fades the room lights. When a video starts, the current state is saved and the room gives way to
 * it, and the end of the video brings that state back. InitializeUI has to come before the
 * building, since it ties the strips to their categories.
 */
#include "catalog/CatalogManager.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "catalog/ContentCategorySelector.h"
#include "catalog/ContentSelector.h"
#include "catalog/Highlight3Dobject.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "input/ClickedButton.h"
#include "input/InputManager.h"
#include "input/OculusControllerInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "playback/MediaManager.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

using Json = nlohmann::ordered_json;

namespace {
// The category tags, in the order they are looked for: the first found decides.
struct CategoryTag {
    // Compared with whole tags, so "#live" does not match a record tagged "#livevr".
    std::string_view tag;
    CategoryType category;
};
// A record tagged both "#shortfilm" and "#live" goes to Live, because that row comes first.
constexpr CategoryTag kCategoryTags[] = {
    {"#zezavaz2019", CategoryType::Zezavaz2019}, {"#live", CategoryType::Live},
    {"#livevr", CategoryType::LiveVR},           {"#shortfilm", CategoryType::ShortFilm},
    {"#shortfilmvr", CategoryType::ShortFilmVR},
};
// The strips of m_pages, by index.
constexpr CategoryType kStripCategories[] = {CategoryType::Live, CategoryType::LiveVR, CategoryType::ShortFilm,
                                             CategoryType::ShortFilmVR, CategoryType::Zezavaz2019};

// Opacity of the catalog panel behind the quit and controller panels.
constexpr float kDimmedCatalog = 0.3f;
// How far from the front a page can still be looked at, in page steps: its neighbours, which
// slide into view as the page turns.
constexpr float kReachablePageSteps = 1.5f;

// What entering a state does to each part of the room.
enum class Vis { Keep, Show, Hide };
// One row gives the look of the room in one state. The rows of kStateRows use no Keep, so entering
// one of those states sets every part, whatever a video left behind.
struct StateRow {
    EntityState state;
    Vis room, canvas, pageButtons, back, exit, strips, categories, highlights;
};
// WatchingContent has no row here: InitializeState picks one of the two rows below by the view
// type of the content.
constexpr StateRow kStateRows[] = {
    {EntityState::CATALOGMANAGER_Inactive, Vis::Show, Vis::Show, Vis::Hide, Vis::Hide, Vis::Hide, Vis::Hide, Vis::Hide,
     Vis::Hide},
    {EntityState::CATALOGMANAGER_Highlights, Vis::Show, Vis::Show, Vis::Hide, Vis::Hide, Vis::Show, Vis::Hide,
     Vis::Show, Vis::Show},
    {EntityState::CATALOGMANAGER_Navigation, Vis::Show, Vis::Show, Vis::Show, Vis::Show, Vis::Show, Vis::Show,
     Vis::Show, Vis::Hide},
};
// Watching a video: 360° content hides the room and its canvas, flat content every catalog element.
constexpr StateRow kWatching360{EntityState::CATALOGMANAGER_WatchingContent,
                                Vis::Hide,
                                Vis::Hide,
                                Vis::Keep,
                                Vis::Keep,
                                Vis::Keep,
                                Vis::Keep,
                                Vis::Keep,
                                Vis::Keep};
// The room and its canvas stay as they are, since a flat video leaves the room around the viewer
// in sight.
constexpr StateRow kWatchingFlat{EntityState::CATALOGMANAGER_WatchingContent,
                                 Vis::Keep,
                                 Vis::Keep,
                                 Vis::Hide,
                                 Vis::Hide,
                                 Vis::Hide,
                                 Vis::Hide,
                                 Vis::Hide,
                                 Vis::Hide};

void Apply(const Platform::Handle<Platform::SceneObject>& object, Vis vis) {
    if (vis == Vis::Keep) return;
    if (Platform::SceneObject* o = object.Get()) o->SetActive(vis == Vis::Show);
}

void SetShown(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}

// Places `object` at (x, 0, 0) in its parent; an interface rectangle moves with its offsets, so
// later layouts keep it there.
void SetLocalX(Platform::SceneObject& object, float x) {
    if (auto* rect = object.GetComponent<Platform::RectTransform>())
        rect->MoveTo({x, 0});
    else
        object.GetTransform().SetLocalPosition({x, 0, 0});
}

// For objects the building cannot do without. The throw leaves the building before it reaches the
// change to Highlights.
Platform::SceneObject& Required(const Platform::Handle<Platform::SceneObject>& object, const char* what) {
    Platform::SceneObject* o = object.Get();
    if (!o) throw std::runtime_error(std::string("CatalogManager: the scene set no ") + what);
    return *o;
}

// The whole tags of a record: the elements of its "tags" array (content-platform format) or the
// parts of its "tags" text between single spaces (older format).
std::vector<std::string> TagsOf(const Json& record, bool contentPlatform) {
    std::vector<std::string> tags;
    // A record without tags, or with tags of the wrong type for its format, gives an empty list
    // and so ends up in no group.
    auto it = record.find("tags");
    if (it == record.end()) return tags;
    if (contentPlatform) {
        if (it->is_array())
            for (const Json& tag : *it)
                if (tag.is_string()) tags.push_back(tag.get<std::string>());
    } else if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        std::size_t start = 0;
        // For "#live #book" the first turn takes characters 0 to 4 and moves start to 6; the
        // second finds no space, takes the rest and stops. Two spaces in a row give an empty tag,
        // which matches none of the tags looked for.
        while (true) {
            std::size_t end = text.find(' ', start);
            tags.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return tags;
}

bool Has(const std::vector<std::string>& tags, std::string_view tag) {
    for (const std::string& t : tags)
        if (t == tag) return true;
    return false;
}
}  // namespace

// ---- start-up and states ----

void CatalogManager::InitializeUI(bool) {
    m_pagesPerCategory.clear();
    // The strips have no category of their own: their order in m_pages must be that of
    // kStripCategories, and there must not be more of them.
    for (std::size_t i = 0; i < m_pages.size(); ++i) m_pagesPerCategory[kStripCategories[i]] = m_pages[i];
    for (CategoryType category : kStripCategories) m_numPagesPerCategory[category] = 0;
    m_lightsStartIntensity.clear();
    // An unset light still gets an entry, 0, so that both lists keep the same indices. The values
    // are read before SwitchRoomLights, which scales the lights by them.
    for (const auto& light : m_lights) m_lightsStartIntensity.push_back(light ? light.Get()->intensity.Get() : 0);
    SwitchRoomLights(true, true);
    // These stay hidden unless the catalog turns out to have a record for them; BuildSpecial shows
    // them then.
    for (const auto* object : {&m_vuvoroDadeMagazine, &m_vuvoroDadeMagazineSh, &m_book, &m_bookSh})
        SetShown(*object, false);
    SetState(EntityState::CATALOGMANAGER_Inactive);
}

void CatalogManager::InitializeState() {
    Platform::Guard([&] {
        const StateRow* row = nullptr;
        for (const StateRow& r : kStateRows)
            if (r.state == State()) row = &r;
        if (State() == EntityState::CATALOGMANAGER_WatchingContent) {
            const ContentSelector* content = MediaManager::m_currentContent.Get();
            // Which elements to hide depends on the content, so MediaManager must have set
            // m_currentContent before this state is entered; without it the room stays unchanged.
            if (!content) return;
            bool is360 = IsAroundViewer(content->m_viewType);
            row = is360 ? &kWatching360 : &kWatchingFlat;
        }
        if (!row) return;
        Apply(m_room, row->room);
        Apply(m_cnvCatalog, row->canvas);
        // The page buttons do not simply follow the row: in Navigation they also depend on the
        // current page and the number of pages.
        if (row->pageButtons != Vis::Keep) ShowNavigationControls(row->pageButtons == Vis::Show);
        Apply(m_btnBack, row->back);
        Apply(m_btnExit, row->exit);
        Apply(m_pagesRoot, row->strips);
        Apply(m_categoriesRoot, row->categories);
        Apply(m_highlightsRoot, row->highlights);
    });
}

// ---- building ----

CatalogManager::Sorted CatalogManager::SortCatalog(bool contentPlatform) const {
    Sorted sorted;
    // Each category gets its list even if no record falls into it; BuildStrips reads them with
    // at(), which throws for a missing key.
    for (CategoryType category : kStripCategories) sorted.categories[category];
    const Json& catalog = GeneralData::jsonCatalog;
    auto contents = catalog.is_object() ? catalog.find("contents") : catalog.end();
    if (!catalog.is_object() || contents == catalog.end() || !contents->is_array())
        throw std::runtime_error("CatalogManager: the catalog has no \"contents\" array");
    // The lists for the categories and highlights hold pointers into GeneralData::jsonCatalog, so
    // the catalog must not change while a Sorted is in use. The magazine, the book and the posters
    // are copies.
    for (const Json& record : *contents) {
        std::vector<std::string> tags = TagsOf(record, contentPlatform);
        // The special tags win over the categories: a record tagged "#book" and "#live" becomes
        // the book and appears in no strip. If several records carry "#vuvorodade" or "#book", the
        // last one is used.
        if (Has(tags, "#vuvorodade")) {
            sorted.magazine = std::make_shared<Json>(record);
        } else if (Has(tags, "#book")) {
            sorted.book = std::make_shared<Json>(record);
        } else if (contentPlatform && Has(tags, "#poster")) {
            // Looked for just in the content-platform format; the older one keeps its posters in
            // an array of their own.
            sorted.posters.push_back(record);
        } else {
            for (const CategoryTag& row : kCategoryTags) {
                if (!Has(tags, row.tag)) continue;
                sorted.categories[row.category].push_back(&record);
                // A highlight is listed here as well as in its category. A record with
                // "#highlights" but no category tag is not listed at all.
                if (Has(tags, "#highlights")) sorted.highlights.push_back(&record);
                break;
            }
        }
    }
    return sorted;
}

std::int32_t CatalogManager::PageCount(std::size_t records) const {
    // Checked before the cast and the division: zero would divide by zero, and a negative number
    // would turn into a huge unsigned one.
    if (m_numContentsPerPage <= 0)
        throw std::runtime_error("CatalogManager: m_numContentsPerPage must be greater than 0, not " +
                                 std::to_string(m_numContentsPerPage));
    const auto perPage = static_cast<std::size_t>(m_numContentsPerPage);
    // Rounds up: with 6 per page, 12 records give 2 pages, 13 give 3, and none gives 0.
    return static_cast<std::int32_t>(records / perPage + (records % perPage > 0 ? 1 : 0));
}

// Fills the slots of one page with the records from index `next` on, and returns the index of the
// first record left for the following page. With 8 records and 6 slots, the first page returns 6;
// the second takes 2 records, switches 4 slots off and returns 8. The number of slots comes from
// the prefab, so it must match m_numContentsPerPage, by which PageCount counts.
std::size_t CatalogManager::FillPage(Platform::SceneObject& page, const std::vector<const Json*>& records,
                                     std::size_t next, const std::string& baseName, CategoryType category,
                                     bool isHighlight) {
    for (std::size_t i = 0; i < page.ChildCount(); ++i) {
        Platform::SceneObject& slot = page.Child(i);
        if (next >= records.size()) {
            slot.SetActive(false);
            continue;
        }
        ContentSelector* item = slot.GetComponent<ContentSelector>();
        if (!item) throw std::runtime_error("CatalogManager: the page slot " + slot.Path() + " has no content item");
        // Raised before its use, so that names count from 1: the record at index 0 becomes
        // "Highlights 1" on the highlights page.
        ++next;
        item->Create(*records[next - 1], baseName + " " + std::to_string(next), category, isHighlight);
    }
    return next;
}

void CatalogManager::BuildHighlights(const Sorted& sorted) {
    Platform::SceneObject& page =
        Platform::SceneObject::Instantiate(m_pagePrefab, Required(m_highlightsRoot, "highlights root"));
    SetLocalX(page, 0);
    page.SetName("Page highlights 1");
    // There is a single highlights page, so the returned index is not needed and highlights beyond
    // its slots are not shown. Live is passed for them all, whatever category they come from.
    FillPage(page, sorted.highlights, 0, "Highlights", CategoryType::Live, true);
}

void CatalogManager::BuildSpecial(const std::shared_ptr<Json>& record, const Platform::Handle<ContentSelector>& item,
                                  const Platform::Handle<Platform::SceneObject>& object,
                                  const Platform::Handle<Platform::SceneObject>& shadow) {
    // The catalog has no such record, and the object stays hidden as InitializeUI left it.
    if (!record) return;
    ContentSelector* selector = item.Get();
    if (!selector) throw std::runtime_error("CatalogManager: the scene set no content item for the magazine or book");
    Platform::SceneObject& shown = Required(object, "magazine or book object");
    // Set before Create, so that the item already has the material of the object it stands for
    // when it is filled.
    if (auto* renderer = shown.GetComponent<Platform::MeshRenderer>()) selector->m_thumbMaterial = renderer->material;
    selector->Create(*record, "", CategoryType::Live, false);
    shown.SetActive(true);
    SetShown(shadow, true);
}

void CatalogManager::BuildStrips(const Sorted& sorted) {
    for (auto& [category, stripHandle] : m_pagesPerCategory) {
        const auto& records = sorted.categories.at(category);
        const std::int32_t count = PageCount(records.size());
        // Kept for TurnPage and ShowNavigationControls, which take the last page from it.
        m_numPagesPerCategory[category] = count;
        Platform::SceneObject& strip = Required(stripHandle, "category strip");
        const std::string name(ToString(category));
        strip.SetName("Pages " + name);
        std::size_t next = 0;
        for (std::int32_t k = 0; k < count; ++k) {
            Platform::SceneObject& page = Platform::SceneObject::Instantiate(m_pagePrefab, strip);
            // The pages stand in a row to the right, page k at k steps; moving the strip left by k
            // steps brings page k to the front.
            SetLocalX(page, static_cast<float>(k) * m_pagesStepX);
            page.SetName("Page " + name + " " + std::to_string(k + 1));
            // MarkReachablePages switches the hit test through this group and passes over pages
            // without one.
            page.AddComponent<Platform::CanvasGroup>();
            next = FillPage(page, records, next, name, category, false);
        }
        // Done once all the pages are in place, so that the distant ones are out of the hit test
        // from the start.
        MarkReachablePages(category);
    }
}

void CatalogManager::CreateContentSelectors() {
    Platform::Guard([&] {
        Sorted sorted = SortCatalog(true);
        BuildHighlights(sorted);
        BuildSpecial(sorted.magazine, m_vuvoroDadeSelector, m_vuvoroDadeMagazine, m_vuvoroDadeMagazineSh);
        BuildSpecial(sorted.book, m_bookSelector, m_book, m_bookSh);
        BuildStrips(sorted);
        // The list is moved into the message, so sorted.posters must not be used after this.
        EntityDB::SendMessage(EntityType::PosterManager, "", EntityMessage::GENERIC_Create,
                              MessageData::FromJsonList(std::move(sorted.posters)));
        // Comes last, so that the room does not offer a catalog whose building was broken off by
        // an exception.
        SetState(EntityState::CATALOGMANAGER_Highlights);
    });
}

void CatalogManager::CreateContentSelectors__NoZephrin() {
    Platform::Guard([&] {
        Sorted sorted = SortCatalog(false);
        BuildStrips(sorted);
        BuildHighlights(sorted);
        BuildSpecial(sorted.magazine, m_vuvoroDadeSelector, m_vuvoroDadeMagazine, m_vuvoroDadeMagazineSh);
        BuildSpecial(sorted.book, m_bookSelector, m_book, m_bookSh);
        // The posters go out as they stand in the catalog, without passing through SortCatalog; a
        // catalog that has none sends no message.
        auto posters = GeneralData::jsonCatalog.find("posters");
        if (posters != GeneralData::jsonCatalog.end())
            EntityDB::SendMessage(EntityType::PosterManager, "", EntityMessage::GENERIC_Create,
                                  MessageData::FromJsonArray(*posters));
        SetState(EntityState::CATALOGMANAGER_Highlights);
    });
}

// ---- navigation ----

void CatalogManager::ShowCategoryContents(CategoryType category) {
    Platform::Guard([&] {
        m_currentCategory = category;
        // One strip is active at a time. Each is also put back to x = 0, so a category opens on
        // its first page even if it was left on a later one.
        for (auto& [c, strip] : m_pagesPerCategory) {
            if (Platform::SceneObject* s = strip.Get()) {
                s->SetActive(c == category);
                SetLocalX(*s, 0);
            }
        }
        // Works from the strip's position, so it has to follow the reset above.
        MarkReachablePages(category);
        m_currentPage = 0;
        // Outside Navigation the call would show both buttons without looking at the pages. It
        // needs the new category and page, so it comes last.
        if (State() == EntityState::CATALOGMANAGER_Navigation) ShowNavigationControls(true);
    });
}

void CatalogManager::ShowNavigationControls(bool show) {
    Platform::Guard([&] {
        // The other states have no page to compare with, so both buttons simply follow `show`.
        if (State() != EntityState::CATALOGMANAGER_Navigation) {
            SetShown(m_btnPrevPage, show);
            SetShown(m_btnNextPage, show);
            return;
        }
        auto count = m_numPagesPerCategory.find(m_currentCategory);
        const std::int32_t n = count == m_numPagesPerCategory.end() ? 0 : count->second;
        // With 3 pages, page 0 shows just the next button, page 1 both and page 2 just the
        // previous one. A category with one page or none shows neither.
        SetShown(m_btnPrevPage, show && m_currentPage != 0 && n != 0);
        SetShown(m_btnNextPage, show && m_currentPage != n - 1 && n != 0);
    });
}

// Changes the page number and the buttons only; SlideStrip moves the strip in the following
// updates. In a category with 3 pages, a step forward from page 2 stays on 2, and a step back from
// 0 stays on 0.
void CatalogManager::TurnPage(int step) {
    auto count = m_numPagesPerCategory.find(m_currentCategory);
    const std::int32_t n = count == m_numPagesPerCategory.end() ? 0 : count->second;
    if (step > 0)
        m_currentPage = std::min(m_currentPage + 1, n - 1);
    else
        m_currentPage = std::max(m_currentPage - 1, 0);
    ShowNavigationControls(true);
}

void CatalogManager::DeselectCategories() {
    EntityDB::SendMessage(EntityType::ContentCategorySelector, "", EntityMessage::GENERIC_Deselect);
}

void CatalogManager::SetCatalogOpacity(float alpha) {
    if (Platform::CanvasGroup* group = m_cngPanelCatalog.Get()) group->alpha = alpha;
}

void CatalogManager::Panel(EntityMessage showOrHide, UIobjectID panel) {
    EntityDB::SendMessage(EntityType::UImanager, "", showOrHide, panel);
}

void CatalogManager::Click(ButtonId id, const MessageData& data) {
    switch (id) {
        case ButtonId::Button_Next:
            TurnPage(1);
            break;
        case ButtonId::Button_Prev:
            TurnPage(-1);
            break;
        case ButtonId::Button_Back:
            DeselectCategories();
            SetState(EntityState::CATALOGMANAGER_Highlights);
            break;
        case ButtonId::Button_ContentCategory: {
            // Navigation comes first, because ShowCategoryContents refreshes the page buttons just
            // in that state.
            if (State() != EntityState::CATALOGMANAGER_Navigation) SetState(EntityState::CATALOGMANAGER_Navigation);
            Platform::Component* target = data.AsComponent<Platform::Component>();
            if (!target) break;
            // The message carries the clicked component; the category is found on the same scene
            // object. Without a selector there, the category shown before remains.
            if (auto* button = target->Object().GetComponent<ContentCategorySelector>()) {
                // The deselect message goes out before Select; afterwards it could clear the
                // button just chosen.
                DeselectCategories();
                button->Select(true);
                ShowCategoryContents(button->m_type);
            }
            break;
        }
        case ButtonId::Button_Exit:
            SetCatalogOpacity(kDimmedCatalog);
            Panel(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
            break;
        case ButtonId::Button_CancelQuit:
            SetCatalogOpacity(1);
            Panel(EntityMessage::GENERIC_Hide, UIobjectID::PanelQuit);
            break;
        case ButtonId::Button_Quit:
            EntityDB::SendMessage(EntityType::GameManager, "", EntityMessage::GENERIC_Quit);
            break;
        default:
            break;
    }
}

void CatalogManager::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Create:
                // The flag tells which format the catalog came in: tags as an array with posters
                // among the contents, or tags as one text with the posters apart.
                if (GeneralData::useZephrin)
                    CreateContentSelectors();
                else
                    CreateContentSelectors__NoZephrin();
                break;
            case EntityMessage::GENERIC_Play:
                // A second play request during a video is dropped.
                if (State() == EntityState::CATALOGMANAGER_WatchingContent) break;
                // Clears away what could lie over the video: the dimming, the quit panel and the
                // mark that the controller panel is up.
                SetCatalogOpacity(1);
                Panel(EntityMessage::GENERIC_Hide, UIobjectID::PanelQuit);
                m_bShowingAbsentOculusController = false;
                EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Play, data);
                break;
            case EntityMessage::INPUTMANAGER_OculusBack:
                if (GeneralData::buildModality != BuildModality::Oculus) break;
                if (State() == EntityState::CATALOGMANAGER_Highlights) {
                    SetCatalogOpacity(kDimmedCatalog);
                    Panel(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
                } else if (State() == EntityState::CATALOGMANAGER_Navigation) {
                    DeselectCategories();
                    SetState(EntityState::CATALOGMANAGER_Highlights);
                }
                // Sent in each state. During a video the room does not change here; it comes back
                // when MEDIAMANAGER_VideoEnded arrives.
                EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Stop);
                break;
            case EntityMessage::UI_Click:
                Click(ClickedButton::IdOf(data), data);
                break;
            case EntityMessage::MEDIAMANAGER_VideoStarted:
                // A repeated start message would save WatchingContent as the state to return to,
                // and the end of the video could then not bring the catalog back.
                if (State() == EntityState::CATALOGMANAGER_WatchingContent) break;
                m_lastStateBeforeVideo = State();
                // Sets the goal only: AdvanceLights does the dimming over the next frames.
                m_roomLightsOn = false;
                SetState(EntityState::CATALOGMANAGER_WatchingContent);
                break;
            case EntityMessage::MEDIAMANAGER_VideoEnded:
                // A film played directly, without a catalog, ends the run with its end or failure.
                if (!GeneralData::directFilm.empty()) {
                    GetEngine().Quit();
                    break;
                }
                // Without a video under way, m_lastStateBeforeVideo is not a state to go back to.
                if (State() != EntityState::CATALOGMANAGER_WatchingContent) break;
                m_roomLightsOn = true;
                SetState(m_lastStateBeforeVideo);
                break;
            default:
                break;
        }
    });
}

// ---- per frame ----

void CatalogManager::Update() {
    Platform::Guard([&] {
        const float dt = GetEngine().DeltaTime();
        if (State() == EntityState::CATALOGMANAGER_Highlights) {
            UpdateMagazines();
        } else if (State() == EntityState::CATALOGMANAGER_Navigation) {
            if (InputManager::m_swipeStarted) {
                // A swipe drags the row along: to the right brings the page before, to the left
                // the one after.
                if (InputManager::m_swipeType == SwipeType::Right) TurnPage(-1);
                if (InputManager::m_swipeType == SwipeType::Left) TurnPage(1);
            }
            SlideStrip(dt);
            UpdateMagazines();
        }
        // Outside the state checks, because the lights have to go on fading while a video is being
        // watched.
        AdvanceLights(dt);
        if (GeneralData::buildModality == BuildModality::Oculus && !GeneralData::varnEditor) CheckController();
    });
}

// Moves the strip a share of the remaining way each frame, so it starts fast and slows down. With
// pages 100 apart and page 2 wanted, the target is -200; from -100, a frame of 0.02 seconds covers
// 0.2 of the way and gives -120. Closer than 0.01 it jumps to the target, which it would otherwise
// only approach.
void CatalogManager::SlideStrip(float dt) {
    auto strip = m_pagesPerCategory.find(m_currentCategory);
    if (strip == m_pagesPerCategory.end()) return;
    Platform::SceneObject* s = strip->second.Get();
    if (!s) return;
    const float target = -(m_pagesStepX * static_cast<float>(m_currentPage));
    const float x = s->GetTransform().LocalPosition().x;
    const float next = std::fabs(target - x) < 0.01f ? target : x + (target - x) * (dt * 10);
    SetLocalX(*s, next);
    // A strip at rest leaves the reachable pages as they are, so the walk over its pages is saved.
    if (next != x) MarkReachablePages(m_currentCategory);
}

void CatalogManager::MarkReachablePages(CategoryType category) {
    // The pages wait in a row one step apart, cut off by the mask around the page in front; only
    // that page and the ones sliding in beside it can be looked at. Taking the others out of the
    // hit test keeps a category of hundreds of pages as cheap to look at as one of a few.
    auto strip = m_pagesPerCategory.find(category);
    // Without a positive step the distances below mean nothing, and the pages keep the setting
    // they have.
    if (strip == m_pagesPerCategory.end() || m_pagesStepX <= 0) return;
    Platform::SceneObject* s = strip->second.Get();
    if (!s) return;
    const float stripX = s->GetTransform().LocalPosition().x;
    for (std::size_t k = 0; k < s->ChildCount(); ++k) {
        Platform::SceneObject& page = s->Child(k);
        if (auto* group = page.GetComponent<Platform::CanvasGroup>()) {
            // The distance from the front. With a step of 100 and the strip at -200, pages 1, 2
            // and 3 lie at -100, 0 and 100, within the limit of 150; pages 0 and 4, at 200 either
            // way, are left out.
            const float offset = stripX + page.GetTransform().LocalPosition().x;
            group->blocksRaycasts = std::fabs(offset) < kReachablePageSteps * m_pagesStepX;
        }
    }
}

void CatalogManager::UpdateMagazines() {
    Platform::Camera* camera = Platform::Camera::Main();
    if (!camera) return;
    // The limits below are in the signed degrees RemapRotation returns: a yaw of -75 activates the
    // magazine, 80 the book and 0 neither. The limits themselves are excluded.
    const float yaw = Utils::RemapRotation(camera->GetTransform().EulerAngles().y);
    if (Highlight3Dobject* magazine = m_vuvoroDadeHighlight3D.Get()) magazine->Activate(-90 < yaw && yaw < -60);
    if (Highlight3Dobject* book = m_bookHighlight3D.Get()) book->Activate(65 < yaw && yaw < 90);
}

// ---- lights ----

void CatalogManager::AdvanceLights(float dt) {
    float level = m_lightsIntensity;
    if (m_roomLightsOn && level <= 1)
        level += dt;
    else if (!m_roomLightsOn && level >= m_dimLightValue)
        level -= dt;
    else
        return;
    ApplyLightLevel(Platform::Clamp(level, m_dimLightValue, 1));
}

void CatalogManager::ApplyLightLevel(float level) {
    m_lightsIntensity = level;
    const Platform::Color white = Platform::Color::White();
    const Platform::Color tint{white.r * level, white.g * level, white.b * level, white.a * level};
    for (const auto& material : {m_mtlRoomLeftEye, m_mtlRoomRightEye})
        if (material) material->SetColor(Platform::Material::kMainColor, tint);
    // Scaled from the starting intensity, not from the present one, so repeated calls do not add
    // up: a light that started at 1.2 gets 0.6 at level 0.5, however often this runs.
    for (std::size_t i = 0; i < m_lights.size() && i < m_lightsStartIntensity.size(); ++i)
        if (Platform::Light* light = m_lights[i].Get()) light->intensity = level * m_lightsStartIntensity[i];
}

void CatalogManager::SwitchRoomLights(bool on, bool immediate) {
    m_roomLightsOn = on;
    // Without `immediate` only the goal changes, and AdvanceLights gets there frame by frame.
    if (immediate) ApplyLightLevel(on ? 1.0f : 0.0f);
}

void CatalogManager::CheckController() {
    // Uses the flag from the previous frame, so the back key counts only if the panel was already
    // up. Once closed this way, the panel is not shown again by the test below, even with the
    // controller still absent.
    if (m_bShowingAbsentOculusController && GetEngine().GetInput().BackKeyDown()) m_absentControllerPanelClosed = true;
    if (OculusControllerInput::m_controllerIsConnected || m_absentControllerPanelClosed) {
        SetCatalogOpacity(1);
        Panel(EntityMessage::GENERIC_Hide, UIobjectID::PanelControllerInactive);
        m_bShowingAbsentOculusController = false;
    } else {
        SetCatalogOpacity(kDimmedCatalog);
        Panel(EntityMessage::GENERIC_Show, UIobjectID::PanelControllerInactive);
        m_bShowingAbsentOculusController = true;
    }
}

}  // namespace Quenby
