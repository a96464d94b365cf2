#pragma once
// The phone catalog: a flat list of content items on a canvas, built from the loaded catalog,
// filtered by tag buttons (whole tags) and by a free-text search (substrings of tags and titles).
// A tap on an item opens its details (ContentDetails); playing hands the item to the media
// manager, and while a video plays the phone turns to landscape and the 360° camera runs. It also
// shares the app with a screenshot of the top of the screen, switches to the headset scene, asks
// before quitting, and opens the content a deep link names ("quenby://content?id=N"), once the
// list is built.
//
// Each frame only the items whose rectangle touches the screen and that pass the filter are shown.
// An item is built when its row first comes near the screen (a few rows beyond it) and kept from
// then on, with what it has shown and been told (its thumbnail, a vote): a list of 10,000 films
// opens, holds and leaves at the cost of the rows that were looked at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/BaseEntity.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"
#include "platform/services/DeepLinkListener.h"
#include "platform/services/ShareSheet.h"
#include "state/CatalogRecord.h"

namespace Quenby {

namespace Platform {
class Camera;
class InputField;
class RectTransform;
class Text;
}  // namespace Platform

class ContentDetails;
class ContentSelectorNoVR;

class CatalogManagerNoVR : public BaseEntity {
public:
    static constexpr const char* kShareText = "Scarica la app Sorvane ";
    static constexpr const char* kScreenshotFile = "screenshot.png";
    // The part of the screen the screenshot takes, from the top.
    static constexpr float kScreenshotFraction = 0.345f;

    Platform::Handle<Platform::SceneObject> m_mainCamera;
    Platform::Handle<Platform::SceneObject> m_cnvCatalog;
    Platform::Handle<Platform::SceneObject> m_contentsRoot;
    Platform::Handle<Platform::SceneObject> m_categoriesRoot;
    Platform::Handle<Platform::SceneObject> m_pnlLeft;
    float m_pnlOffset = 200;
    float m_contentTop = 0;
    float m_contentHeigth = 0;
    std::vector<Platform::Handle<Platform::SceneObject>> m_pages;
    Platform::Handle<Platform::SceneObject> m_btnHighlights;
    Platform::Handle<Platform::SceneObject> m_btnBack, m_btnExit;
    // The scene's Viewer button at the bar's end: hidden with the bar while a film is shown.
    Platform::Handle<Platform::SceneObject> m_btnViewer;
    Platform::Prefab m_contentSelectorPrefab;
    Platform::Handle<ContentDetails> m_contentDetails;
    Platform::Handle<Platform::SceneObject> m_btnSearchHighlight;
    Platform::Handle<Platform::SceneObject> m_pnlSearch;
    Platform::Handle<Platform::SceneObject> m_btnPlayContent;
    Platform::Handle<Platform::SceneObject> m_pnlQuit;
    // Says that no film matches the search, with the search's text.
    Platform::Handle<Platform::Text> m_txtNoMatch;
    EntityState m_lastStateBeforeContentDetails = EntityState::CATALOGMANAGER_Navigation;
    EntityState m_lastStateBeforeWatching = EntityState::CATALOGMANAGER_Navigation;
    Platform::Handle<ContentSelectorNoVR> m_currentContentDetails;
    Platform::Handle<Platform::RectTransform> m_pnlLeftRectTr;
    Platform::Vec2 m_pnlLeftStartOffsetMax;
    bool m_pnlLeftIsOpen = true;
    Platform::Handle<Platform::Camera> m_camera;
    Platform::Handle<Platform::InputField> m_inpSearch;
    float m_time = 0;
    // The product's web page, at the end of the share text.
    std::string m_shareLink = "https://sorvane.example/app";

    // What the list row of `record`, the catalog's record number `number`, reads from it, into
    // `kept`, read as the catalog arrives. A record that fails here is logged and marked unread;
    // the list's build reads it again and fails as with any broken record.
    static void ReadRow(CatalogRecord& kept, const nlohmann::ordered_json& record, std::size_t number);
    // The same without the guard, for the list's build and for reading ahead on a worker thread:
    // throws where ReadRow logs a failure (`what` names the record), and logs nothing when it
    // succeeds (its tag checks refuse a tag that is not a string before the reader could skip one).
    static void ReadRowOf(CatalogRecord& kept, const nlohmann::ordered_json& record, const std::string& what);

    void CreateContentSelectors();
    bool ShowContents(const std::string& strSearch, bool wholeWord, bool includeTitle, bool spaceIsSeparator);
    void ShowSearchPanel(bool showInputField, bool highlightSearchButton);
    void Callback_SearchFieldValueChanged(const std::string& text);
    void Callback_SearchFieldEndEdit(const std::string& text);
    Platform::Task ShareContent();
    void Callback_FinishedSharing(Platform::ShareResult result);
    void OpenLeftPanel() { m_pnlLeftIsOpen = true; }
    void CloseLeftPanel() { m_pnlLeftIsOpen = false; }
    // Opens the details of the content the link names ("quenby://content?id=N"): at once when
    // the list is built, else once it is; during a film, once it has ended.
    void Callback_LinkActivated(const Platform::DeepLink& link);
    // The item of a content, made now when its row has none yet (items are made as their rows come
    // near the screen); none when no row has that id.
    ContentSelectorNoVR* ItemOf(std::int32_t contentId);

    void InitializeUI(bool bImmediate) override;
    void InitializeState() override;
    void FinalizeUI(bool) override {}
    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;

protected:
    void Start() override {
        BaseEntity::Start();
        Activate(true);
    }
    void Update() override;

private:
    EntityState State() const;
    void SetState(EntityState state) { SetFSMState(EntityState::_CATALOGMANAGER_State, state); }
    void OnClick(const MessageData& data);
    void OnPlay(const MessageData& data);
    void EnterWatching();
    void LeaveWatching();
    void SetAudioListener(bool on);
    void ShowItems();
    // Every built item once: shown when on screen and passed by the filter, otherwise hidden.
    void ShowEveryItem();
    void SlideLeftPanel();
    // The back key: a film stops, the details lead back to the list, the list asks whether to
    // quit (or, asked already, stays).
    void Back();
    void ShowNoMatch(const std::string& search, bool noMatch);
    void OpenContent(std::int32_t contentId);
    // The content of a link that came before the list or during a film.
    void OpenPendingContent();
    // Reads the top of the screen into screenshot.png in the temporary cache folder; throws
    // saying why when it cannot.
    std::string TakeScreenshot();
    // A copy of the shared picture in the pictures folder, and a notice that says where.
    void KeepPicture(const std::string& screenshot);

    // A record the list shows, read for the filter when the list is built; its item is made when
    // the row first comes near the screen.
    struct Row {
        std::size_t record = 0;  // index in the catalog's "contents"
        std::string baseName;    // the item's, "Content N"
        std::int32_t id = 0;
        std::string title, tags;  // the film's name and its tags joined with commas, in lower case
        float y = 0;              // the item's place under the list root while the filter passes it
        bool passes = false;
        Platform::Handle<ContentSelectorNoVR> item;
    };
    // The kept record's tags (of GeneralData::catalogRecords).
    const std::vector<std::string>& TagsOf(const Row& row) const;
    // Where listed row k lies against the screen's rows: 1 wholly above the top, -1 wholly below
    // the bottom, 0 across; worked out from its place, so it holds for rows not built yet.
    std::int32_t SideOfListed(std::size_t k) const;
    // The listed rows [from, to) across the screen's height.
    std::pair<std::size_t, std::size_t> ListedAcrossScreen();
    // The listed rows again from the filter, and the range of them across the screen.
    void Relist();
    // The items of the listed rows near [from, to), built where missing.
    void BuildNear(std::size_t from, std::size_t to);
    ContentSelectorNoVR& Build(Row& row);
    static void ShowIfVisible(ContentSelectorNoVR& item, bool passes, const Platform::Camera* camera, float time);

    bool m_built = false;
    std::vector<Row> m_rows;
    // The rows the filter passes, top to bottom (their places fall down the list in this order),
    // and the range of them that was across the screen: a frame looks only near that range, so
    // scrolling costs what is shown, not what the list holds. Rebuilt when the list or the filter
    // changes.
    std::vector<std::size_t> m_listed;
    std::size_t m_onScreenFrom = 0, m_onScreenTo = 0;
    bool m_listChanged = true;
    std::uint64_t m_lastShownFrame = 0;
    // The screen's y of a point at height y under the list root: m_screenY0 + m_screenYPerUnit * y.
    float m_screenY0 = 0, m_screenYPerUnit = 0;
    bool m_rootOnScreen = false;
    std::optional<std::int32_t> m_pendingContentId;
    Platform::DeepLinkListener::Subscription m_deepLinkSubscription;
    Platform::Vec2 m_lastTouch;
};

}  // namespace Quenby
