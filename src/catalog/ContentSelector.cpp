#include "catalog/ContentSelector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "catalog/ContentRecordReader.h"
#include "catalog/SharedThumbnails.h"
#include "catalog/ViewLayout.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "net/LocalCache.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/web/WebRequest.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

namespace {
// Folder address (up to and with the last "/") and file name (after it).
std::pair<std::string, std::string> SplitAddress(const std::string& address, const char* what) {
    std::size_t slash = address.rfind('/');
    if (slash == std::string::npos)
        throw std::runtime_error(std::string(what) + " address \"" + address + "\" has no \"/\"");
    return {address.substr(0, slash + 1), address.substr(slash + 1)};
}

std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    return joined;
}

// Split at every single space, keeping empty pieces.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
        parts.push_back(text.substr(start, space - start));
    parts.push_back(text.substr(start));
    return parts;
}

ContentType ContentTypeOf(const ContentRecordReader& record) {
    return record.Is("type", "VIDEO") ? ContentType::Video : ContentType::Image;
}

void Show(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

void ContentSelector::Create(const nlohmann::ordered_json& record, const std::string& baseName, CategoryType category,
                             bool isHighlight) {
    Platform::Guard([&] {
        if (GeneralData::useZephrin)
            Create_Zephrin(record, baseName, category, isHighlight);
        else
            Create_NoZephrin(record, baseName, category, isHighlight);
    });
}

void ContentSelector::Create_Zephrin(const nlohmann::ordered_json& json, const std::string& baseName,
                                     CategoryType category, bool isHighlight) {
    ContentRecordReader record(json, "content record for \"" + baseName + "\"");
    m_id = record.Int("id");
    m_name = record.String("name");
    m_category = category;
    m_isHighlight = isHighlight;
    m_contentType = ContentTypeOf(record);
    if (record.Has("is360"))
        m_viewType = !record.Bool("is360")         ? ViewType::Flat2D
                     : record.Is("stereo", "NONE") ? ViewType::Mono360
                                                   : ViewType::Stereo360;
    m_stereoSideBySide = record.Is("stereo", "LEFT_RIGHT") || record.Is("stereo", "SBS");
    // "view" names the layout exactly; one this player does not know leaves "is360" and "stereo"
    // deciding, as for a server that sends no "view".
    if (record.Has("view")) {
        if (const auto layout = ViewLayoutNamed(record.String("view"))) {
            m_viewType = layout->view;
            m_stereoSideBySide = layout->sideBySide;
        }
    }
    const float length = record.Float("duration");
    m_durationSeconds = std::isfinite(length) && length > 0 ? length : 0;
    m_soundTrack = record.Is("audio", "ambix") ? Platform::FilmSoundTrack::Ambisonic : Platform::FilmSoundTrack::AsIs;
    m_fisheyeFov =
        record.Has("fov") ? std::clamp(record.Float("fov"), kMinFisheyeFov, kMaxFisheyeFov) : kDefaultFisheyeFov;
    // Subtitles are read over https only, as the film is.
    m_subtitlesUrl = record.Has("subtitles") ? Utils::MakeUrlSure(record.String("subtitles")) : "";
    m_url.clear();
    m_fileName.clear();

    std::string video;
    const nlohmann::ordered_json& data = record.Required("data");
    if (data.is_object()) {
        ContentRecordReader dataObject(data, "\"data\" of the content record for \"" + baseName + "\"");
        video = dataObject.String("full_url");
        m_fileSize = dataObject.Float("filesize");
    } else if (data.is_string()) {
        video = data.get<std::string>();
    }
    std::tie(m_url, m_fileName) = SplitAddress(Utils::MakeUrlSure(video), "the video");

    ContentRecordReader thumbnail(record.RequiredObject("thumbnail"),
                                  "\"thumbnail\" of the content record for \"" + baseName + "\"");
    ContentRecordReader sizes(thumbnail.RequiredObject("sizes"),
                              "\"thumbnail\" \"sizes\" of the content record for \"" + baseName + "\"");
    std::tie(m_thumbUrl, m_thumbFileName) = SplitAddress(Utils::MakeUrlSure(sizes.String("medium")), "the thumbnail");
    m_thumbSize = thumbnail.Float("filesize");

    m_tags = record.Strings("tags");
    m_strTags = Join(m_tags);

    Object().SetName(baseName + " - " + m_name);
    ShowTexts(record.String("info"));
    m_rating = std::make_unique<ContentRating>(record.Required("ratings"));

    RequestThumbnail(GeneralData::isOnline ? m_thumbUrl + m_thumbFileName
                                           : LocalCache::LocalFileUrl(GeneralData::localDataPath +
                                                                      Utils::GetSafeFilename(m_thumbFileName)));
}

void ContentSelector::Create_NoZephrin(const nlohmann::ordered_json& json, const std::string& baseName,
                                       CategoryType category, bool isHighlight) {
    ContentRecordReader record(json, "content record for \"" + baseName + "\"");
    m_name = record.String("name");
    m_contentType = ContentTypeOf(record);
    m_category = category;
    m_isHighlight = isHighlight;
    m_viewType = !record.Bool("immersive") ? ViewType::Flat2D
                 : record.Bool("stereo")   ? ViewType::Stereo360
                                           : ViewType::Mono360;
    m_url = record.String("data_url");
    m_fileName = record.String("filename");
    m_thumbUrl = record.String("thumbnail_url");
    m_thumbFileName = record.String("thumbnail_filename");
    const nlohmann::ordered_json& tags = record.Required("tags");
    if (!tags.is_string())
        throw std::runtime_error("content record for \"" + baseName + "\": \"tags\" is a JSON " +
                                 std::string(tags.type_name()) + ", not a string");
    m_tags = SplitAtSpaces(tags.get<std::string>());
    m_strTags = Join(m_tags);

    Object().SetName(baseName + " - " + m_name);
    ShowTexts(record.String("info"));
    // The name is used as the record gives it, so it must not lead out of the cache folder.
    if (LocalCache::AcceptsRecordFileName(m_thumbFileName))
        RequestThumbnail(LocalCache::LocalFileUrl(GeneralData::localDataPath + m_thumbFileName));
}

void ContentSelector::Create(const std::string& nm, ContentType contentType, ViewType viewType, const std::string& url,
                             const std::string& fileName, const std::string& thumbUrl,
                             const std::string& thumbFileName) {
    m_name = nm;
    Object().SetName(nm);
    m_contentType = contentType;
    m_viewType = viewType;
    m_url = url;
    m_fileName = fileName;
    m_thumbUrl = thumbUrl;
    m_thumbFileName = thumbFileName;
}

void ContentSelector::ShowTexts(const std::string& info) {
    if (Platform::Text* title = m_txtTitle.Get()) title->text = m_name;
    if (Platform::Text* label = m_txtInfo.Get()) label->text = info;
    Show(m_logo360, IsAroundViewer(m_viewType));
}

void ContentSelector::RequestThumbnail(const std::string& address) {
    // The queue holds the receiver; an item gone by then is simply not called.
    Platform::Handle<ContentSelector> self = GetHandle<ContentSelector>();
    SharedThumbnails::Request(
        address, [&](const std::shared_ptr<Platform::Texture2D>& picture) { ShowPicture(picture); },
        [self](const Platform::WebRequest& request, const std::string& url) {
            if (ContentSelector* item = self.Get()) item->Callback_TextureLoaded(request, url);
        });
}

void ContentSelector::Callback_TextureLoaded(const Platform::WebRequest& request, const std::string&) {
    Platform::Guard([&] { ShowThumbnail(request); });
}

void ContentSelector::ShowThumbnail(const Platform::WebRequest& request) {
    // A picture that arrived but cannot be used (not an image, or too large to hold) is refused
    // with a line; a missing one simply leaves the placeholder.
    if (request.Result().error == Platform::WebError::Decode)
        Utils::DebugLog("ContentSelector: the thumbnail of \"" + m_name + "\" is refused: " + request.Error());
    if (!request.Error().empty()) return;
    ShowPicture(request.Image());
}

void ContentSelector::ShowPicture(const std::shared_ptr<Platform::Texture2D>& picture) {
    if (m_thumbMaterial) {
        if (!picture) return;
        // A mip-mapped copy for the 3D object.
        auto copy = std::make_shared<Platform::Texture2D>(picture->Width(), picture->Height(),
                                                          Platform::TextureFormat::RGBA32, true);
        copy->SetPixels32(picture->GetPixels32());
        copy->Apply(true);
        m_thumbMaterial->mainTexture = std::move(copy);
        return;
    }
    Platform::Image* thumb = m_thumb.Get();
    if (!thumb) return;
    thumb->texture = picture;
    thumb->color = Platform::Color::White();
    if (!picture) return;
    // Fit into a 16:9 frame of width 1.
    const float width = static_cast<float>(picture->Width()), height = static_cast<float>(picture->Height());
    if (width == 0) return;
    Platform::Transform& t = thumb->GetTransform();
    if (width * 0.5625f > height) {
        t.SetLocalScale({1, height / width, 1});
    } else {
        if (height == 0) return;
        t.SetLocalScale({width / height * 0.5625f, 0.5625f, 0.5625f});
    }
    Show(m_thumbDefault, false);
    Show(m_loading, false);
    thumb->Object().SetActive(true);
}

void ContentSelector::InitializeUI(bool) {
    SetFSMState(EntityState::_CONTENTSELECTOR_State, EntityState::CONTENTSELECTOR_Idle);
}

void ContentSelector::FinalizeUI(bool) {}

void ContentSelector::InitializeState() {
    switch (GetFSMState(EntityState::_CONTENTSELECTOR_State, FSMstate::Current)) {
        case EntityState::CONTENTSELECTOR_Idle:
            Show(m_infoPanel, false);
            break;
        case EntityState::CONTENTSELECTOR_Selected:
            Show(m_infoPanel, true);
            break;
        default:
            break;
    }
}

void ContentSelector::DeliverMessage(EntityMessage msg, const MessageData&, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::UI_Enter:
                SetFSMState(EntityState::_CONTENTSELECTOR_State, EntityState::CONTENTSELECTOR_Selected);
                break;
            case EntityMessage::UI_Exit:
                SetFSMState(EntityState::_CONTENTSELECTOR_State, EntityState::CONTENTSELECTOR_Idle);
                break;
            case EntityMessage::UI_Click:
                EntityDB::SendMessage(EntityType::CatalogManager, "", EntityMessage::GENERIC_Play, MessageData(*this));
                break;
            default:
                break;
        }
    });
}

}  // namespace Quenby
