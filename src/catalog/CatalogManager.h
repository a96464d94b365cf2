#pragma once
// The headset catalog room: turns the loaded catalog into a highlights page, five category strips
// of pages of content items, a magazine and a book, and runs the room: navigation between
// categories and pages (buttons and sideways swipes), the rise of the magazine and the book as the
// viewer looks their way, the quit panel, the controller-absent panel (hand-controller flavour)
// and the lights that dim while a video plays.
//
// Records are sorted by tag (first matching rule wins): "#vuvorodade" the magazine, "#book" the
// book, "#poster" a poster (content-platform format only), else the category of the first of
// "#zezavaz2019", "#live", "#livevr", "#shortfilm", "#shortfilmvr" (none: dropped), and also the
// highlights page with "#highlights". Every content object is made once per build; paging only
// moves one strip and toggles buttons.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/BaseEntity.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace Quenby {

namespace Platform {
class CanvasGroup;
class Light;
class Material;
}  // namespace Platform

class ContentSelector;
class Highlight3Dobject;

class CatalogManager : public BaseEntity {
public:
    Platform::Handle<Platform::SceneObject> m_room;
    std::vector<Platform::Handle<Platform::Light>> m_lights;
    float m_dimLightValue = 0.4f;
    std::shared_ptr<Platform::Material> m_mtlRoomLeftEye, m_mtlRoomRightEye;
    Platform::Handle<Platform::SceneObject> m_cnvCatalog;
    Platform::Handle<Platform::SceneObject> m_highlightsRoot;
    Platform::Handle<Platform::SceneObject> m_pagesRoot;
    Platform::Handle<Platform::SceneObject> m_categoriesRoot;
    Platform::Handle<Platform::SceneObject> m_vuvoroDadeMagazine, m_vuvoroDadeMagazineSh;
    Platform::Handle<Platform::SceneObject> m_book, m_bookSh;
    // The strip of each category: Live, LiveVR, ShortFilm, ShortFilmVR, Zezavaz2019.
    std::array<Platform::Handle<Platform::SceneObject>, 5> m_pages;
    std::int32_t m_numContentsPerPage = 0;
    float m_pagesStepX = 0;
    Platform::Handle<Platform::SceneObject> m_btnPrevPage, m_btnNextPage, m_btnBack, m_btnExit;
    // One page: its direct children are the content slots, each carrying a content item.
    Platform::Prefab m_pagePrefab;
    Platform::Handle<ContentSelector> m_vuvoroDadeSelector;
    Platform::Handle<Highlight3Dobject> m_vuvoroDadeHighlight3D;
    Platform::Handle<ContentSelector> m_bookSelector;
    Platform::Handle<Highlight3Dobject> m_bookHighlight3D;
    std::map<CategoryType, Platform::Handle<Platform::SceneObject>> m_pagesPerCategory;
    std::map<CategoryType, std::int32_t> m_numPagesPerCategory;
    CategoryType m_currentCategory = CategoryType::None;
    std::int32_t m_currentPage = 0;
    bool m_roomLightsOn = true;
    float m_lightsIntensity = 1;
    std::vector<float> m_lightsStartIntensity;
    EntityState m_lastStateBeforeVideo = EntityState::CATALOGMANAGER_Highlights;
    Platform::Handle<Platform::CanvasGroup> m_cngPanelCatalog;
    bool m_bShowingAbsentOculusController = false;
    // The back key closed the "no controller" panel: it stays closed in this scene.
    bool m_absentControllerPanelClosed = false;

    void CreateContentSelectors();
    void CreateContentSelectors__NoZephrin();
    void ShowCategoryContents(CategoryType category);
    void ShowNavigationControls(bool show);
    void SwitchRoomLights(bool on, bool immediate);
    void UpdateMagazines();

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
    // The catalog's records, sorted by tag.
    struct Sorted {
        std::map<CategoryType, std::vector<const nlohmann::ordered_json*>> categories;
        std::vector<const nlohmann::ordered_json*> highlights;
        std::vector<nlohmann::ordered_json> posters;
        std::shared_ptr<nlohmann::ordered_json> magazine, book;
    };

    EntityState State() const { return GetFSMState(EntityState::_CATALOGMANAGER_State, FSMstate::Current); }
    void SetState(EntityState state) { SetFSMState(EntityState::_CATALOGMANAGER_State, state); }
    Sorted SortCatalog(bool contentPlatform) const;
    std::int32_t PageCount(std::size_t records) const;
    void BuildHighlights(const Sorted& sorted);
    void BuildSpecial(const std::shared_ptr<nlohmann::ordered_json>& record,
                      const Platform::Handle<ContentSelector>& item,
                      const Platform::Handle<Platform::SceneObject>& object,
                      const Platform::Handle<Platform::SceneObject>& shadow);
    void BuildStrips(const Sorted& sorted);
    // Fills the slots of `page` with records from `next` on; returns the index after the last used.
    std::size_t FillPage(Platform::SceneObject& page, const std::vector<const nlohmann::ordered_json*>& records,
                         std::size_t next, const std::string& baseName, CategoryType category, bool isHighlight);
    void Click(ButtonId id, const MessageData& data);
    void DeselectCategories();
    void SetCatalogOpacity(float alpha);
    void Panel(EntityMessage showOrHide, UIobjectID panel);
    // Moves the page in front by `step` within the current category's pages.
    void TurnPage(int step);
    void SlideStrip(float dt);
    // Lets the hit test reach only the pages of `category` at or beside the one in front.
    void MarkReachablePages(CategoryType category);
    void AdvanceLights(float dt);
    void ApplyLightLevel(float level);
    void CheckController();
};

}  // namespace Quenby
