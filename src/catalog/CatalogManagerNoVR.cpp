/*
 * Runs the phone catalog: a scrolling list of films filtered by tag or search text, the details of
 * one film, the switch to and from a playing film, and the sharing of a picture of the screen. The
 * catalog's records become light rows that hold a place, folded text and a filter result; the item
 * object of a row is built when the row comes near the screen or a link asks for it. Messages,
 * clicks and the back key change one state, and InitializeState lays out the panels for it. Relist
 * must follow a change of the filter, because the per-frame work trusts its index list and
 * on-screen range.
 */
#include "catalog/CatalogManagerNoVR.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <tuple>

#include <nlohmann/json.hpp>

#include "catalog/ContentCategorySelector.h"
#include "catalog/ContentDetails.h"
#include "catalog/ContentLink.h"
#include "catalog/ContentRecordReader.h"
#include "catalog/ContentSelectorNoVR.h"
#include "catalog/RendererExtensions.h"
#include "catalog/TextFold.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "input/ClickedButton.h"
#include "input/InputTarget.h"
#include "input/MyButton.h"
#include "net/DownloadManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture2D.h"
#include "platform/services/AtomicFile.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playback/MediaManager.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

using Json = nlohmann::ordered_json;

namespace {
// Records with these tags have no list item.
constexpr std::string_view kSkippedTags[] = {"#poster", "#vuvorodade", "#book"};
constexpr std::string_view kHighlightsTag = "#highlights";

// A handle whose object is gone or was not set is skipped, so a scene may lack a panel or button
// without failing the layout.
void Show(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}

// A missing object counts as hidden, so toggles built on this ask to show it.
bool Shown(const Platform::Handle<Platform::SceneObject>& object) {
    Platform::SceneObject* o = object.Get();
    return o && o->ActiveSelf();
}

void ToUImanager(EntityMessage msg, UIobjectID id) { EntityDB::SendMessage(EntityType::UImanager, "", msg, id); }

// A notice line already in the language on screen.
void ToUImanagerText(const std::string& text) {
    EntityDB::SendMessage(EntityType::UImanager, "", EntityMessage::UIMANAGER_SetTextInfo, text);
}

void DeselectAllTagButtons() {
    EntityDB::SendMessage(EntityType::ContentCategorySelector, "", EntityMessage::GENERIC_Deselect);
}

// The comparison is exact and case-sensitive. A record without "tags" throws from at(), and a tag
// that is not a string throws from get, so a bad record surfaces as an exception rather than as
// "no such tag".
bool HasTag(const Json& record, std::string_view tag) {
    const Json& tags = record.at("tags");
    // The older catalog format has its tags as one string; the phone catalog reads only the newer.
    if (!tags.is_array())
        throw std::runtime_error(
            "content record " + record.value("id", Json()).dump() + ": \"tags\" is a JSON " + tags.type_name() +
            ", not an array; the catalog is in the older format, which the phone list does not read");
    return std::any_of(tags.begin(), tags.end(), [&](const Json& t) { return t.get<std::string>() == tag; });
}

// Empty pieces are kept: "a  b" with two spaces gives "a", "" and "b", and an empty text gives one
// empty word. The caller removes them.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
        words.push_back(text.substr(start, space - start));
    words.push_back(text.substr(start));
    return words;
}

// Moves an item's object so that its pivot sits at (0, y) under the list root.
void PlaceItem(Platform::SceneObject& item, float y) {
    if (auto* rect = item.GetComponent<Platform::RectTransform>())
        rect->MoveTo({0, y});
    else
        item.GetTransform().SetLocalPosition({0, y, 0});
}

// The pointer target component of a button object (the data of its UI_Click).
Platform::Component* PointerTargetOf(Platform::SceneObject& object) {
    // An InputTarget wins when the object carries both components. The result is null when it has
    // neither, and the caller must check for that.
    if (auto* target = object.GetComponent<InputTarget>()) return target;
    return object.GetComponent<MyButton>();
}
}  // namespace

EntityState CatalogManagerNoVR::State() const {
    return GetFSMState(EntityState::_CATALOGMANAGER_State, FSMstate::Current);
}

// ---- start-up ----

void CatalogManagerNoVR::InitializeUI(bool) {
    Platform::Guard([&] {
        if (Platform::Camera* camera = Platform::Camera::Main()) m_camera = camera->GetHandle<Platform::Camera>();
        EntityDB::SendMessage(EntityType::UImanager, "", EntityMessage::UIMANAGER_AdaptUI);
        if (Platform::SceneObject* panel = m_pnlLeft.Get())
            if (auto* rect = panel->GetComponent<Platform::RectTransform>()) {
                m_pnlLeftRectTr = rect->GetHandle<Platform::RectTransform>();
                // The open position of the side panel, noted before anything moves it;
                // SlideLeftPanel computes both its open and its closed target from this value.
                m_pnlLeftStartOffsetMax = rect->offsetMax;
            }
        if (Platform::SceneObject* search = m_pnlSearch.Get())
            if (auto* field = search->GetComponentInChildren<Platform::InputField>(true))
                m_inpSearch = field->GetHandle<Platform::InputField>();
        // The callback holds a handle and not a bare pointer, so a link that arrives after this
        // manager is gone finds nothing and is dropped.
        m_deepLinkSubscription = GetEngine().GetDeepLinks().Subscribe(
            [handle = GetHandle<CatalogManagerNoVR>()](const Platform::DeepLink& link) {
                if (auto* self = handle.Get()) self->Callback_LinkActivated(link);
            });
        ShowSearchPanel(false, false);
        SetState(EntityState::CATALOGMANAGER_Inactive);
    });
}

// ---- the list ----

// What a record's list row reads, as its item would read it.
void CatalogManagerNoVR::ReadRowOf(CatalogRecord& kept, const Json& record, const std::string& what) {
    // These two flags are set before the early return, so a record without a row still has them;
    // its id, name and tags are then left as they were.
    kept.highlights = HasTag(record, kHighlightsTag);
    kept.listed = std::none_of(std::begin(kSkippedTags), std::end(kSkippedTags),
                               [&](std::string_view tag) { return HasTag(record, tag); });
    if (!kept.listed) return;
    const ContentRecordReader reader(record, what);
    kept.id = reader.Int("id");
    kept.name = reader.String("name");
    kept.tags = reader.Strings("tags");
}

// The result of the guard becomes the record's read flag: a record that throws here does not stop
// the ones after it, but stays marked unread, and CreateContentSelectors tries it again.
void CatalogManagerNoVR::ReadRow(CatalogRecord& kept, const Json& record, std::size_t number) {
    kept.read = Platform::Guard([&] { ReadRowOf(kept, record, "content record #" + std::to_string(number)); });
}

// Rows point to their records by index, so the record list must not be reordered or shortened
// while rows exist. An index past the end throws. The result refers into the record and is not a
// copy.
const std::vector<std::string>& CatalogManagerNoVR::TagsOf(const Row& row) const {
    return GeneralData::catalogRecords.at(row.record).tags;
}

// Makes one row for each listed record in two passes, highlights first and then the rest, with
// catalog order kept inside each pass. A record matches the flag of just one pass, so it cannot
// get two rows. An exception leaves m_built unset.
void CatalogManagerNoVR::CreateContentSelectors() {
    Platform::Guard([&] {
        Platform::SceneObject* root = m_contentsRoot.Get();
        if (!root) throw std::runtime_error("CatalogManagerNoVR: no list root (m_contentsRoot)");
        std::vector<CatalogRecord>& records = GeneralData::catalogRecords;
        m_rows.clear();
        // Rows go downwards from here. With a top of 20 and a row height of 100 they get y = -20,
        // -120 and -220, and y ends at -320, which becomes the lower edge of the root.
        float y = -m_contentTop;
        for (bool highlights : {true, false}) {
            for (std::size_t index = 0; index < records.size(); ++index) {
                CatalogRecord& kept = records[index];
                // A record that failed as it arrived is read here as it always was, and fails the build.
                if (!kept.read) {
                    const Json record = Json::parse(kept.text);
                    // A record of the other pass is left for its own pass, so the number in the
                    // error text below is that of the row it would have got.
                    if (HasTag(record, kHighlightsTag) != highlights) continue;
                    ReadRowOf(kept, record, "content record for \"Content " + std::to_string(m_rows.size() + 1) + "\"");
                    kept.read = true;
                }
                if (kept.highlights != highlights || !kept.listed) continue;
                // The reference holds until the next emplace_back, which may move the rows; it is
                // not used beyond this turn of the loop.
                Row& row = m_rows.emplace_back();
                row.record = index;
                row.baseName = "Content " + std::to_string(m_rows.size());
                row.id = kept.id;
                // Title and tags are folded once here, so a search has to fold just the typed
                // words.
                row.title = TextFold::Lower(kept.name);
                // The comma keeps a word from matching across two tags: "#live" and "#shortfilm"
                // become "#live,#shortfilm", where "eshort" is not found.
                for (std::size_t t = 0; t < kept.tags.size(); ++t) row.tags += (t ? "," : "") + kept.tags[t];
                row.tags = TextFold::Lower(row.tags);
                row.y = y;
                row.passes = true;
                y -= m_contentHeigth;
            }
        }
        if (auto* rect = root->GetComponent<Platform::RectTransform>()) rect->offsetMin = {0, y};
        m_listChanged = true;

        // The list starts out filtered by the highlights button through the same click path as a
        // tap. The rows must exist by now, since that click runs ShowContents over them.
        DeselectAllTagButtons();
        if (Platform::SceneObject* highlights = m_btnHighlights.Get())
            if (highlights->GetComponent<ContentCategorySelector>())
                if (Platform::Component* target = PointerTargetOf(*highlights))
                    EntityDB::SendMessage(TypeName(), EntityName(), EntityMessage::UI_Click, MessageData(*target));
        if (ContentDetails* details = m_contentDetails.Get()) details->Object().SetActive(false);
        // The first screen's items now, so that a record they cannot show fails the build.
        ShowEveryItem();
        SetState(EntityState::CATALOGMANAGER_Navigation);
        // Set last, so a build that failed counts as no catalog: links keep waiting, and the end
        // of a video quits the run.
        m_built = true;
    });
    // Outside the guard and after the flag: a link that came while there was no list can now be
    // looked up.
    if (m_built) OpenPendingContent();
}

void CatalogManagerNoVR::OpenPendingContent() {
    if (!m_pendingContentId) return;
    // The id is copied and the slot emptied before opening, so a waiting link is opened once, even
    // if opening it fails.
    std::int32_t id = *m_pendingContentId;
    m_pendingContentId.reset();
    OpenContent(id);
}

// Filters the rows: a row passes if each word hits one of its tags or, with includeTitle, its
// title. With wholeWord a word must equal a tag exactly, case included; otherwise a folded part is
// enough, so "live short" passes a row tagged "#livevr" and "#shortfilm". Returns true if the
// filter was applied, false for a text of only spaces or after an exception.
bool CatalogManagerNoVR::ShowContents(const std::string& strSearch, bool wholeWord, bool includeTitle, bool) {
    bool changed = false;
    Platform::Guard([&] {
        Utils::DebugLog("************************************ SHOWCONTENTS: " + strSearch);
        std::vector<std::string> words = SplitAtSpaces(strSearch);
        // An empty word would be found in each row by the substring search and in none as a whole
        // tag, so doubled or trailing spaces must not leave any.
        std::erase(words, std::string());
        // An emptied search shows every film again; a text of only spaces changes nothing.
        if (words.empty() && !strSearch.empty()) return;

        float y = -m_contentTop;
        int shown = 0;
        for (Row& row : m_rows) {
            auto titleMatches = [&](const std::string& word) {
                return includeTitle && row.title.find(TextFold::Lower(word)) != std::string::npos;
            };
            bool matches = true;
            for (const std::string& word : words) {
                const std::vector<std::string>& tags = TagsOf(row);
                bool hit = wholeWord ? std::find(tags.begin(), tags.end(), word) != tags.end()
                                     : row.tags.find(TextFold::Lower(word)) != std::string::npos;
                if (!hit && !titleMatches(word)) {
                    matches = false;
                    break;
                }
            }
            if (matches) {
                // Passing rows close up without gaps. With a top of 20 and a height of 100, if
                // rows 1 and 3 of three pass, they get -20 and -120, while row 2 keeps its old y.
                row.y = y;
                y -= m_contentHeigth;
                ++shown;
            }
            row.passes = matches;
            // Rows without an item need nothing here: Build takes the place and the filter result
            // from the row later.
            if (ContentSelectorNoVR* item = row.item.Get()) {
                if (matches) PlaceItem(item->Object(), row.y);
                item->m_visibleByFilter = matches;
            }
        }
        ShowNoMatch(strSearch, shown == 0);
        // The items of the rows now near the screen at once, shown from the next frame on.
        Relist();
        BuildNear(m_onScreenFrom, m_onScreenTo);
        // The root is resized below, after the range was measured, so the next ShowItems has to
        // measure again and look at each built item.
        m_listChanged = true;
        if (Platform::SceneObject* root = m_contentsRoot.Get())
            if (auto* rect = root->GetComponent<Platform::RectTransform>()) {
                // The lower edge goes under the last passing row and the upper edge back to zero,
                // so a new filter starts at the top of the list however far the old one was
                // scrolled.
                rect->offsetMin = {0, y};
                rect->offsetMax = {0, 0};
            }
        changed = true;
    });
    return changed;
}

// Shows the search text in the "no match" line, or empties and hides the line when something
// matched.
void CatalogManagerNoVR::ShowNoMatch(const std::string& search, bool noMatch) {
    Platform::Text* label = m_txtNoMatch.Get();
    if (!label) return;
    label->text = noMatch ? GeneralData::GetLocalizedString("msg_no_match") + "\"" + search + "\"" : "";
    label->Object().SetActive(noMatch);
}

// A highlighted search button means that the search is the filter, so the tag buttons lose their
// mark. With false they are left alone, which the tag click relies on after selecting its button.
void CatalogManagerNoVR::ShowSearchPanel(bool showInputField, bool highlightSearchButton) {
    Show(m_pnlSearch, showInputField);
    Show(m_btnSearchHighlight, highlightSearchButton);
    if (highlightSearchButton) DeselectAllTagButtons();
}

// Filters while the user types, by parts of tags and titles. The tag buttons are cleared just when
// the filter was applied, so typing a lone space into an empty field leaves the chosen tag marked.
void CatalogManagerNoVR::Callback_SearchFieldValueChanged(const std::string& text) {
    if (ShowContents(text, false, true, true)) DeselectAllTagButtons();
}

void CatalogManagerNoVR::Callback_SearchFieldEndEdit(const std::string& text) {
    if (ShowContents(text, false, true, true)) DeselectAllTagButtons();
    // The field stays on screen while its text filters the list, so the filter can be seen.
    ShowSearchPanel(!text.empty(), true);
}

// ---- deep links ----

void CatalogManagerNoVR::Callback_LinkActivated(const Platform::DeepLink& link) {
    Platform::Guard([&] {
        std::optional<std::int32_t> id = ContentLink::IdOf(link);
        if (!id)
            throw std::runtime_error("deep link " + link.url + " is not a quenby://content?id=N link; link ignored");
        const std::int32_t contentId = *id;
        // A film on screen is not interrupted: the link waits for its end, as it waits for the list.
        if (m_built && State() != EntityState::CATALOGMANAGER_WatchingContent)
            OpenContent(contentId);
        else
            m_pendingContentId = contentId;
    });
}

// Searches the rows and not the filtered list, so a film hidden by the current filter is found
// too. With duplicate ids the first row wins, which favours highlights. A row without an item gets
// one built here, which can throw; null means that no row has the id.
ContentSelectorNoVR* CatalogManagerNoVR::ItemOf(std::int32_t contentId) {
    for (Row& row : m_rows)
        if (row.id == contentId) {
            ContentSelectorNoVR* item = row.item.Get();
            return item ? item : &Build(row);
        }
    return nullptr;
}

void CatalogManagerNoVR::OpenContent(std::int32_t contentId) {
    ContentSelectorNoVR* item = ItemOf(contentId);
    if (!item) {
        Utils::DebugLog("deep link: no content with id " + std::to_string(contentId) + " in the catalog; link ignored");
        return;
    }
    // From open details, Back must still lead to the list, not to the details left.
    if (State() == EntityState::CATALOGMANAGER_ContentDetails) SetState(m_lastStateBeforeContentDetails);
    EntityDB::SendMessage(TypeName(), EntityName(), EntityMessage::CATALOGMANAGER_ShowContentDetails,
                          MessageData(*item));
}

// ---- messages ----

void CatalogManagerNoVR::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::GENERIC_Create:
                CreateContentSelectors();
                break;
            case EntityMessage::GENERIC_Play:
                OnPlay(data);
                break;
            case EntityMessage::CATALOGMANAGER_ShowContentDetails: {
                ContentSelectorNoVR* item = data.AsEntity<ContentSelectorNoVR>();
                if (!item) throw std::runtime_error("CATALOGMANAGER_ShowContentDetails: the item is gone");
                // InitializeState fills the details panel from this handle, so it must be set
                // before the state changes.
                m_currentContentDetails = item->GetHandle<ContentSelectorNoVR>();
                // Must be read before the next line replaces the state. If the details were
                // already open, this would note the details themselves and Back would lead
                // nowhere, which is why OpenContent steps back first.
                m_lastStateBeforeContentDetails = State();
                SetState(EntityState::CATALOGMANAGER_ContentDetails);
                break;
            }
            case EntityMessage::UI_Click:
                OnClick(data);
                break;
            case EntityMessage::MEDIAMANAGER_VideoStarted:
                // A second start message during a film must not overwrite the remembered state
                // with WatchingContent.
                if (State() != EntityState::CATALOGMANAGER_WatchingContent) {
                    m_lastStateBeforeWatching = State();
                    SetState(EntityState::CATALOGMANAGER_WatchingContent);
                }
                break;
            case EntityMessage::MEDIAMANAGER_VideoEnded:
                // A film played directly, without a catalog, ends the run with its end or failure.
                if (!m_built)
                    EntityDB::SendMessage(EntityType::GameManagerNoVR, "", EntityMessage::GENERIC_Quit);
                else if (State() == EntityState::CATALOGMANAGER_WatchingContent)
                    LeaveWatching();
                break;
            default:
                break;
        }
    });
}

// Asks the media manager to play but leaves the state as it is: WatchingContent is entered when
// MEDIAMANAGER_VideoStarted arrives. Until then the details stay open, and the back key there
// stops a film that is loading. A request during a film is ignored.
void CatalogManagerNoVR::OnPlay(const MessageData& data) {
    ContentSelectorNoVR* item = data.AsEntity<ContentSelectorNoVR>();
    if (!item) throw std::runtime_error("GENERIC_Play: the item is gone");
    Utils::DebugLog("Play: " + (item->m_txtTitle ? item->m_txtTitle->text.Get() : item->m_name));
    if (State() == EntityState::CATALOGMANAGER_WatchingContent) return;
    ToUImanager(EntityMessage::GENERIC_Hide, UIobjectID::PanelQuit);
    EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Play, MessageData(*item));
}

void CatalogManagerNoVR::OnClick(const MessageData& data) {
    switch (ClickedButton::IdOf(data)) {
        case ButtonId::Button_Back:
            SetState(m_lastStateBeforeContentDetails);
            break;
        case ButtonId::Button_ContentCategory: {
            Platform::Component* target = data.AsComponent<Platform::Component>();
            // The data of the click is the pointer target on the button's object; the tag sits in
            // another component of the same object. Without that component the click does nothing.
            auto* tagButton = target ? target->Object().GetComponent<ContentCategorySelector>() : nullptr;
            if (!tagButton) break;
            if (State() != EntityState::CATALOGMANAGER_Navigation) SetState(EntityState::CATALOGMANAGER_Navigation);
            // The tag replaces the search as the filter: its text goes first.
            if (Platform::InputField* field = m_inpSearch.Get()) field->SetValue("");
            // Whole tags and no titles: the tag "#live" keeps rows tagged "#live" and drops those
            // that have just "#livevr".
            ShowContents(tagButton->m_tag, true, false, true);
            // Takes away the line ShowContents puts up when no row has the tag, so an empty
            // category shows a plain empty list.
            ShowNoMatch("", false);
            // The order matters: deselecting reaches the tag buttons as a group, so the clicked
            // one must be selected afterwards.
            DeselectAllTagButtons();
            tagButton->Select(true);
            ShowSearchPanel(false, false);
            break;
        }
        case ButtonId::Button_Exit:
            ToUImanager(EntityMessage::GENERIC_Show, UIobjectID::PanelQuit);
            break;
        case ButtonId::Button_CancelQuit:
            ToUImanager(EntityMessage::GENERIC_Hide, UIobjectID::PanelQuit);
            break;
        case ButtonId::Button_Quit:
            DownloadManager::AbortAllDownloadsofType(DownloadType::All);
            EntityDB::SendMessage(EntityType::GameManagerNoVR, "", EntityMessage::GENERIC_Quit);
            break;
        case ButtonId::Button_Cardboard:
            GeneralData::isVR = true;
            Utils::DebugLog("Cardboard");
            DownloadManager::AbortAllDownloadsofType(DownloadType::All);
            GetEngine().LoadScene("MediaPlayer_VR");
            break;
        case ButtonId::Button_Share:
            // Hidden so that the button is not in the picture; ShareContent shows it again once
            // the frame has been captured.
            Show(m_btnPlayContent, false);
            StartTask(ShareContent());
            break;
        case ButtonId::Button_Search:
            // Toggles the field, while the button stays highlighted even when the field closes.
            ShowSearchPanel(!Shown(m_pnlSearch), true);
            // The field it shows takes the keyboard at once: typing goes to the search.
            if (Platform::InputField* field = m_inpSearch.Get(); field && Shown(m_pnlSearch)) {
                field->ActivateInputField();
            }
            break;
        default:
            break;
    }
}

// ---- states ----

void CatalogManagerNoVR::InitializeState() {
    Platform::Guard([&] {
        // The values stand in this order in the calls below. Navigation, {false, true, true, true,
        // true, false, true}, means no back button, then exit, tags, list and side panel shown, no
        // details, and the side panel slid open.
        struct Layout {
            bool back, exit, tags, list, side, details, sideOpen;
        };
        auto apply = [&](const Layout& l) {
            Show(m_cnvCatalog, true);
            Show(m_btnViewer, true);
            Show(m_btnBack, l.back);
            Show(m_btnExit, l.exit);
            Show(m_categoriesRoot, l.tags);
            Show(m_contentsRoot, l.list);
            Show(m_pnlLeft, l.side);
            if (ContentDetails* details = m_contentDetails.Get()) details->Object().SetActive(l.details);
            // Sets just the goal; SlideLeftPanel moves the panel towards it over the next frames.
            m_pnlLeftIsOpen = l.sideOpen;
        };
        switch (State()) {
            case EntityState::CATALOGMANAGER_Inactive:
                // The canvas and the viewer button are on here too, but none of the catalog's
                // parts.
                apply({false, false, false, false, false, false, true});
                break;
            case EntityState::CATALOGMANAGER_Navigation:
                apply({false, true, true, true, true, false, true});
                break;
            case EntityState::CATALOGMANAGER_ContentDetails:
                // The side panel stays active although it closes, so that it can be seen sliding
                // out.
                apply({true, true, false, false, true, true, false});
                // Closes the field but keeps the button's mark as it was, so on return to the list
                // one can still see that a search is the filter.
                ShowSearchPanel(false, Shown(m_btnSearchHighlight));
                if (ContentDetails* details = m_contentDetails.Get())
                    if (ContentSelectorNoVR* item = m_currentContentDetails.Get()) details->SetDetails(*item);
                break;
            case EntityState::CATALOGMANAGER_WatchingContent:
                // Does not go through the layout: the parts keep their settings and the canvas
                // around them is hidden. The layout of the next state turns the canvas on again.
                EnterWatching();
                break;
            default:
                break;
        }
    });
}

void CatalogManagerNoVR::EnterWatching() {
    ContentSelector* content = MediaManager::m_currentContent.Get();
    // Without a current content there is no view type to pass on, so nothing is switched.
    if (!content) return;
    GetEngine().GetScreen().orientation = Platform::ScreenOrientation::LandscapeLeft;
    EntityDB::SendMessage(EntityType::Camera360Manager, "", EntityMessage::GENERIC_Activate, content->m_viewType);
    Show(m_cnvCatalog, false);
    Show(m_btnViewer, false);
    if (ContentDetails* details = m_contentDetails.Get()) details->Object().SetActive(false);
    // The main camera's listener is off for the length of the film; LeaveWatching turns it on
    // again.
    SetAudioListener(false);
}

void CatalogManagerNoVR::LeaveWatching() {
    // A catalog film leads back to its details; a film dropped on the window, which has none, to
    // where the catalog was.
    const ContentSelector* content = MediaManager::m_currentContent.Get();
    // The details state is set directly and not through CATALOGMANAGER_ShowContentDetails, so the
    // state noted when the details were opened is kept and Back still leads there. A content that
    // is gone counts as a catalog film.
    SetState(content && content->m_directFilm ? m_lastStateBeforeWatching : EntityState::CATALOGMANAGER_ContentDetails);
    EntityDB::SendMessage(EntityType::Camera360Manager, "", EntityMessage::GENERIC_Deactivate);
    SetAudioListener(true);
    GetEngine().GetScreen().orientation = Platform::ScreenOrientation::Portrait;
    // Comes last, when the state has left WatchingContent and the screen is back in portrait, so a
    // link that waited for the film opens over a restored catalog.
    OpenPendingContent();
}

// Handles the device's back key according to the state; the button on screen goes through OnClick
// instead.
void CatalogManagerNoVR::Back() {
    switch (State()) {
        case EntityState::CATALOGMANAGER_Inactive:
            // A film played directly is stopped while it opens too, which ends the run.
            if (!m_built) EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Stop);
            break;
        case EntityState::CATALOGMANAGER_WatchingContent:
            // The state is not changed here: LeaveWatching does that when MEDIAMANAGER_VideoEnded
            // arrives.
            EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Stop);
            break;
        case EntityState::CATALOGMANAGER_ContentDetails:
            // A film still opening is stopped with its details.
            if (EntityDB::GetState(EntityType::MediaManager, "", EntityState::_MEDIAMANAGER_State) ==
                EntityState::MEDIAMANAGER_Loading)
                EntityDB::SendMessage(EntityType::MediaManager, "", EntityMessage::GENERIC_Stop);
            SetState(m_lastStateBeforeContentDetails);
            break;
        case EntityState::CATALOGMANAGER_Navigation:
            // A toggle: a second press of the key closes the quit panel again.
            ToUImanager(Shown(m_pnlQuit) ? EntityMessage::GENERIC_Hide : EntityMessage::GENERIC_Show,
                        UIobjectID::PanelQuit);
            break;
        default:
            break;
    }
}

void CatalogManagerNoVR::SetAudioListener(bool on) {
    if (Platform::SceneObject* camera = m_mainCamera.Get())
        if (auto* listener = camera->GetComponent<Platform::AudioListener>()) listener->SetEnabled(on);
}

// ---- per frame ----

void CatalogManagerNoVR::Update() {
    Platform::Guard([&] {
        Platform::Engine& engine = GetEngine();
        m_time += engine.DeltaTime();
        // Remembered for the share sheet, which gets this point with the text and the picture. It
        // keeps its value after the finger is lifted.
        if (engine.GetInput().TouchCount() > 0) m_lastTouch = engine.GetInput().GetTouch(0).position;
        if (engine.GetInput().BackKeyDown()) Back();
        // Runs in the Navigation state alone; the gap this leaves in the frame numbers is how
        // ShowItems notices a return to the list.
        if (State() == EntityState::CATALOGMANAGER_Navigation) ShowItems();
        SlideLeftPanel();
    });
}

// The usual frame touches just the rows on screen now and those that were there the frame before,
// so its cost does not grow with the catalog, apart from the short search for the range. A changed
// list or a pause takes the full path.
void CatalogManagerNoVR::ShowItems() {
    const std::uint64_t frame = GetEngine().FrameCount();
    // After a pause (another state) items may have been switched by others: look at all once.
    const bool resumed = m_lastShownFrame + 1 != frame;
    m_lastShownFrame = frame;
    if (m_listChanged || resumed) {
        ShowEveryItem();
        return;
    }
    const auto [from, to] = ListedAcrossScreen();
    BuildNear(from, to);
    const Platform::Camera* camera = m_camera.Get();
    // Hides the rows that have left the screen. Ranges exclude their end: going from 4..9 to 6..11
    // hides rows 4 and 5, then checks 6 to 10. The old range must still be in place here, so it is
    // replaced at the end.
    for (std::size_t k = m_onScreenFrom; k < m_onScreenTo; ++k)
        if (k < from || k >= to)
            if (ContentSelectorNoVR* item = m_rows[m_listed[k]].item.Get()) item->Object().SetActive(false);
    // The range goes by height alone; ShowIfVisible makes the exact check for each item.
    for (std::size_t k = from; k < to; ++k)
        if (ContentSelectorNoVR* item = m_rows[m_listed[k]].item.Get()) ShowIfVisible(*item, true, camera, m_time);
    m_onScreenFrom = from;
    m_onScreenTo = to;
}

// Goes over the built items of the whole catalog. This is what hides items that the filter has
// dropped: they are no longer in m_listed, so the short path does not reach them.
void CatalogManagerNoVR::ShowEveryItem() {
    m_listChanged = false;
    const Platform::Camera* camera = m_camera.Get();
    for (const Row& row : m_rows)
        if (ContentSelectorNoVR* item = row.item.Get()) ShowIfVisible(*item, row.passes, camera, m_time);
    Relist();
    BuildNear(m_onScreenFrom, m_onScreenTo);
}

// Collects the indices of the passing rows in row order: of five rows with 1 and 3 filtered out,
// {0, 2, 4} remains. Since y was given out in that order, it falls along the list, and the binary
// search in ListedAcrossScreen depends on that.
void CatalogManagerNoVR::Relist() {
    m_listed.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].passes) m_listed.push_back(i);
    std::tie(m_onScreenFrom, m_onScreenTo) = ListedAcrossScreen();
}

void CatalogManagerNoVR::ShowIfVisible(ContentSelectorNoVR& item, bool passes, const Platform::Camera* camera,
                                       float time) {
    Platform::RectTransform* rect = item.m_rectTransform.Get();
    // An item without a rectangle is treated as not visible and switched off.
    const bool visible = passes && rect && RendererExtensions::IsVisibleFrom(*rect, camera);
    item.Object().SetActive(visible);
    if (Platform::SceneObject* loading = item.m_loading.Get(); visible && loading && loading->ActiveSelf())
        loading->GetTransform().SetLocalEulerAngles({0, 0, -360 * time});
}

// Returns 1 for a row wholly above the screen, -1 for one wholly below and 0 otherwise, with y
// taken as the row's middle. With m_screenY0 = 1800, 2 pixels per unit, a height of 100 and a 1920
// pixel screen, the row at -20 spans 1660 to 1860 and gives 0, while the row at -1000 spans -300
// to -100 and gives -1.
std::int32_t CatalogManagerNoVR::SideOfListed(std::size_t k) const {
    if (!m_rootOnScreen) return 0;
    const float y = m_rows[m_listed[k]].y, half = m_contentHeigth / 2;
    const float a = m_screenY0 + m_screenYPerUnit * (y + half), b = m_screenY0 + m_screenYPerUnit * (y - half);
    const float height = static_cast<float>(GetEngine().GetDevice().screenHeight);
    if (std::min(a, b) >= height) return 1;
    if (std::max(a, b) < 0) return -1;
    return 0;
}

// Finds the listed rows that can be on screen, as a range without its end. Two points of the root,
// one unit apart, are projected to the screen, and their distance gives the pixels per unit: 1800
// and 1798 give 2. SideOfListed then works out a row's place by arithmetic from the members set
// here, with no projection for each row.
std::pair<std::size_t, std::size_t> CatalogManagerNoVR::ListedAcrossScreen() {
    m_rootOnScreen = false;
    Platform::SceneObject* root = m_contentsRoot.Get();
    auto* rect = root ? root->GetComponent<Platform::RectTransform>() : nullptr;
    const Platform::Camera* camera = m_camera.Get();
    const auto origin = rect ? RendererExtensions::ScreenPointOf(*rect, {0, 0, 0}, camera) : std::nullopt;
    const auto below = rect ? RendererExtensions::ScreenPointOf(*rect, {0, -1, 0}, camera) : std::nullopt;
    // No camera shows the list: nothing of it is on screen.
    if (!origin || !below) return {0, 0};
    m_rootOnScreen = true;
    m_screenY0 = origin->y;
    m_screenYPerUnit = origin->y - below->y;
    // The list falls down the screen: the rows wholly above the top come first, those wholly
    // below the bottom last, and only the ones between can be on screen.
    auto firstWhere = [&](auto&& holds) {
        std::size_t low = 0, high = m_listed.size();
        while (low < high) {
            std::size_t mid = low + (high - low) / 2;
            if (holds(mid))
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    };
    const std::size_t from = firstWhere([&](std::size_t k) { return SideOfListed(k) != 1; });
    // The max keeps the end from falling before the start; the loops and BuildNear count on from
    // <= to.
    const std::size_t to = std::max(from, firstWhere([&](std::size_t k) { return SideOfListed(k) == -1; }));
    return {from, to};
}

// Builds the missing items of the rows in and around the range; rows that have an item are left
// alone. With 18 listed rows, the range 10 to 16 becomes 7 to 18, cut at the list's end. Even the
// empty range 0 to 0 builds up to three rows, so a list that no camera shows still has its first
// items.
void CatalogManagerNoVR::BuildNear(std::size_t from, std::size_t to) {
    // A few rows beyond each edge, so that an item scrolled in is ready before it shows.
    constexpr std::size_t kRowsBeyond = 3;
    // The indices are unsigned, so from = 2 has to be caught here: 2 - 3 would wrap to a huge
    // number.
    const std::size_t first = from > kRowsBeyond ? from - kRowsBeyond : 0;
    const std::size_t last = std::min(m_listed.size(), to + kRowsBeyond);
    const Platform::Camera* camera = m_camera.Get();
    for (std::size_t k = first; k < last; ++k) {
        Row& row = m_rows[m_listed[k]];
        // A new item is switched on or off at once, so one built beyond the edge does not stay in
        // the template's state.
        if (!row.item.Get()) ShowIfVisible(Build(row), row.passes, camera, m_time);
    }
}

// Makes the item object of one row and fills it from its record. The row must be an element of
// m_rows, not a copy, because the loop below walks by address until it meets it. Throws if the
// root or the template's component is missing or the record cannot be shown.
ContentSelectorNoVR& CatalogManagerNoVR::Build(Row& row) {
    Platform::SceneObject* root = m_contentsRoot.Get();
    if (!root) throw std::runtime_error("CatalogManagerNoVR: no list root (m_contentsRoot)");
    Platform::SceneObject& slot = Platform::SceneObject::Instantiate(m_contentSelectorPrefab, *root);
    // Items stay in the list's order under the root, as they are drawn.
    std::size_t builtBefore = 0;
    // Counts the built rows before this one: with rows 0, 1 and 4 built, row 3 gets index 2 and so
    // lands ahead of row 4.
    for (const Row* r = m_rows.data(); r != &row; ++r) builtBefore += r->item.Get() ? 1 : 0;
    slot.SetSiblingIndex(builtBefore);
    PlaceItem(slot, row.y);
    slot.GetTransform().SetLocalScale({1, 1, 1});
    auto* item = slot.GetComponent<ContentSelectorNoVR>();
    if (!item) throw std::runtime_error("CatalogManagerNoVR: the item template has no ContentSelectorNoVR");
    // Stored before Create, so if Create throws, the row already has its object and later frames
    // do not make another one for it.
    row.item = item->GetHandle<ContentSelectorNoVR>();
    // The full record is parsed here from its kept text; until now the row needed just its id,
    // name and tags.
    item->Create(Json::parse(GeneralData::catalogRecords.at(row.record).text), row.baseName, CategoryType::None, false);
    item->m_visibleByFilter = row.passes;
    return *item;
}

void CatalogManagerNoVR::SlideLeftPanel() {
    Platform::RectTransform* rect = m_pnlLeftRectTr.Get();
    if (!rect) return;
    const float target = m_pnlLeftIsOpen ? m_pnlLeftStartOffsetMax.x : m_pnlLeftStartOffsetMax.x - m_pnlOffset;
    const float x = rect->offsetMax->x;
    // Each frame covers DeltaTime * 10 of the way that is left, so the panel slows down as it
    // arrives. With an open position of 0, an offset of 300 and frames of 0.02, closing goes from
    // 0 to -60 and then -108. Within 0.01 of the target it stops writing.
    if (std::fabs(target - x) > 0.01f) rect->offsetMax = {x + (target - x) * (GetEngine().DeltaTime() * 10), 0};
}

// ---- sharing ----

Platform::Task CatalogManagerNoVR::ShareContent() {
    // Waits until the frame without the play button has been drawn, since the capture reads the
    // screen's pixels.
    co_await Platform::EndOfFrame{};
    if (!m_currentContentDetails.Get()) co_return;
    std::string file;
    bool taken = Platform::Guard([&] { file = TakeScreenshot(); });
    // Done before the result is looked at, so the button comes back after a failed capture too.
    Show(m_btnPlayContent, true);
    if (!taken) {
        Callback_FinishedSharing(Platform::ShareResult::Failed);
        co_return;
    }
    // Has its own guard: if the picture cannot be kept, for instance because the folder cannot be
    // made, the sharing goes on with the temporary file.
    Platform::Guard([&] { KeepPicture(file); });
    const std::string text = kShareText + m_shareLink;
    Platform::Engine& engine = GetEngine();
    engine.GetClipboard().SetText(text);
    engine.GetShareSheet().Share({text, file, m_lastTouch},
                                 [handle = GetHandle<CatalogManagerNoVR>()](Platform::ShareResult result) {
                                     if (auto* self = handle.Get()) self->Callback_FinishedSharing(result);
                                 });
}

// Captures the screen, cuts out a part, writes it as a PNG to the temporary folder and returns its
// path. Failures are thrown, and ShareContent turns them into a failed result.
std::string CatalogManagerNoVR::TakeScreenshot() {
    Platform::Engine& engine = GetEngine();
    Platform::ScreenCapture* capture = engine.GetScreenCapture();
    if (!capture) throw std::runtime_error("share: no renderer reads the screen's pixels here; no screenshot taken");
    std::unique_ptr<Platform::Texture2D> frame = capture->Capture();
    const int screenWidth = engine.GetDevice().screenWidth, screenHeight = engine.GetDevice().screenHeight;
    // The copy below takes its coordinates from the device's size, so a frame of another size
    // would be read at the wrong places.
    if (!frame || frame->Width() != screenWidth || frame->Height() != screenHeight)
        throw std::runtime_error("share: the captured frame is not of the screen's size " +
                                 std::to_string(screenWidth) + " x " + std::to_string(screenHeight));
    const int h = static_cast<int>(static_cast<float>(screenHeight) * kScreenshotFraction);
    const int w = screenWidth;
    Platform::Texture2D picture(w, h, Platform::TextureFormat::RGB24, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.SetPixel(x, y, frame->GetPixel(x, screenHeight - h + y));
    picture.Apply(false);
    std::vector<std::uint8_t> png = picture.EncodeToPNG();
    // The file name is fixed, so each share replaces the picture of the one before; the lasting
    // copy is made by KeepPicture.
    std::filesystem::path path = engine.GetFolders().temporaryCache / kScreenshotFile;
    std::filesystem::create_directories(path.parent_path());
    Platform::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    return path.string();
}

// Copies the picture into the user's pictures folder under a name made from the local time, then
// shows the path on screen. Failures are thrown with the path and the system's reason.
void CatalogManagerNoVR::KeepPicture(const std::string& screenshot) {
    const std::filesystem::path folder = GetEngine().GetFolders().pictures;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path kept = folder / ("quenby-" + std::string(stamp) + ".png");
    // The stamp goes down to the second, so a second picture within the same second gets "-2", the
    // next "-3". If the folder does not exist yet, nothing is found and the plain name is used.
    for (int n = 2; std::filesystem::exists(kept); ++n)
        kept = folder / ("quenby-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("share: cannot make the pictures folder " + folder.string() + ": " + error.message());
    // Without an overwrite option copy_file fails if the target exists, so an earlier picture is
    // not replaced.
    std::filesystem::copy_file(screenshot, kept, error);
    if (error) throw std::runtime_error("share: cannot save the picture as " + kept.string() + ": " + error.message());
    Utils::DebugLog("share: picture saved as " + kept.string());
    ToUImanagerText(GeneralData::GetLocalizedString("msg_picture_saved") + kept.string());
}

// Writes the result to the log and changes nothing else. ShareContent also calls it directly when
// no picture could be taken, so the sheet need not have been open.
void CatalogManagerNoVR::Callback_FinishedSharing(Platform::ShareResult result) {
    Utils::DebugLog("Callback_FinishedSharing " + std::string(Platform::ToString(result)));
}

}  // namespace Quenby
