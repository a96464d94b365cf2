#pragma once
// A content item: one film of the catalog as the user sees and plays it, built once from a catalog
// record right after its slot object is made (before it starts, so it is filed on the bus under
// the name the build gives its object).
//
// Two record formats: the content platform's (GeneralData::useZephrin set) and the older local
// one. A build runs under one guard: a record that does not fit (a required member missing, a
// member of the wrong JSON type, an address without "/", no ratings) ends it at that step with a
// log line, keeping what earlier steps set; no thumbnail is then requested and the placeholder
// stays. A completed build asks the download queue for the thumbnail and shows it on arrival.
//
// Messages from its pointer target: UI_Enter selects it (information panel shown), UI_Exit
// deselects it, UI_Click sends GENERIC_Play with the item to every "CatalogManager".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "catalog/ContentRating.h"
#include "catalog/ViewLayout.h"
#include "framework/BaseEntity.h"
#include "platform/audio/AmbisonicTrack.h"
#include "platform/core/Handle.h"

namespace Quenby {

namespace Platform {
class Image;
class Material;
class SceneObject;
class Text;
class Texture2D;
class WebRequest;
}  // namespace Platform

class ContentSelector : public BaseEntity {
public:
    std::int32_t m_id = 0;
    std::string m_name;
    CategoryType m_category = CategoryType::None;
    bool m_isHighlight = false;
    ContentType m_contentType = ContentType::Video;
    ViewType m_viewType = ViewType::Flat2D;
    // A stereo film's eyes side by side (left half: left eye), not top and bottom.
    bool m_stereoSideBySide = false;
    // A fisheye film's field of view, in degrees.
    float m_fisheyeFov = kDefaultFisheyeFov;
    // How the film's sound plays: "audio": "ambix" in its record makes it ambisonic.
    Platform::FilmSoundTrack m_soundTrack = Platform::FilmSoundTrack::AsIs;
    // A film opened directly whose name told no layout: its frame's shape decides once it is open.
    bool m_layoutFromShape = false;
    // A film opened directly (given on the command line or dropped on the window), no catalog record.
    bool m_directFilm = false;
    bool m_visibleByFilter = false;
    std::string m_url;           // folder address of the video (ends with "/" in the platform format)
    std::string m_fileName;      // file name of the video
    std::string m_subtitlesUrl;  // address of a subtitle file of the record's; empty: none
    float m_fileSize = 0;
    // The film's length in seconds, from the record's "duration"; 0 when it gives none.
    float m_durationSeconds = 0;
    std::string m_thumbUrl;
    std::string m_thumbFileName;
    float m_thumbSize = 0;
    std::vector<std::string> m_tags;
    std::string m_strTags;  // the tags joined with ","

    // From the item's template (each may be absent).
    Platform::Handle<Platform::SceneObject> m_infoPanel;
    Platform::Handle<Platform::Text> m_txtTitle;
    Platform::Handle<Platform::Text> m_txtInfo;
    Platform::Handle<Platform::SceneObject> m_logo360;
    Platform::Handle<Platform::SceneObject> m_thumbDefault;
    Platform::Handle<Platform::SceneObject> m_loading;
    Platform::Handle<Platform::Image> m_thumb;
    // Set for items shown on a 3D object; takes precedence over m_thumb.
    std::shared_ptr<Platform::Material> m_thumbMaterial;

    // Platform format only.
    std::unique_ptr<ContentRating> m_rating;

    // Builds the item from `record` in the format GeneralData::useZephrin selects, under the
    // build's guard.
    void Create(const nlohmann::ordered_json& record, const std::string& baseName, CategoryType category,
                bool isHighlight);
    // The older-format build (throws on a record that does not fit; Create guards it).
    void Create_NoZephrin(const nlohmann::ordered_json& record, const std::string& baseName, CategoryType category,
                          bool isHighlight);
    // Direct fill; requests no thumbnail.
    void Create(const std::string& nm, ContentType contentType, ViewType viewType, const std::string& url,
                const std::string& fileName, const std::string& thumbUrl, const std::string& thumbFileName);

    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;
    void InitializeState() override;
    void InitializeUI(bool bImmediate) override;
    void FinalizeUI(bool bImmediate) override;

    // The platform-format build (throws on a record that does not fit; Create guards it).
    virtual void Create_Zephrin(const nlohmann::ordered_json& record, const std::string& baseName,
                                CategoryType category, bool isHighlight);
    // The thumbnail request's completion: shows the picture unless the request failed.
    virtual void Callback_TextureLoaded(const Platform::WebRequest& request, const std::string& url);

protected:
    void Start() override {
        BaseEntity::Start();
        Activate(true);
    }

private:
    void ShowTexts(const std::string& info);
    void RequestThumbnail(const std::string& address);
    void ShowThumbnail(const Platform::WebRequest& request);
    // The picture of the thumbnail, shared with every item of the same address.
    void ShowPicture(const std::shared_ptr<Platform::Texture2D>& picture);
};

}  // namespace Quenby
