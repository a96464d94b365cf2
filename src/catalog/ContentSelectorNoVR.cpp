#include "catalog/ContentSelectorNoVR.h"

#include "catalog/RendererExtensions.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "util/Utils.h"

namespace Quenby {

namespace {
void Show(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

void ContentSelectorNoVR::Create_Zephrin(const nlohmann::ordered_json& record, const std::string& baseName,
                                         CategoryType category, bool isHighlight) {
    ContentSelector::Create_Zephrin(record, baseName, category, isHighlight);
    // The list places and shows an item before it starts (it may be built hidden).
    if (auto* rect = Object().GetComponent<Platform::RectTransform>())
        m_rectTransform = rect->GetHandle<Platform::RectTransform>();
    if (Platform::Text* title = m_txtTitle.Get()) {
        if (Platform::Text* simple = m_txtTitleSimple.Get()) simple->text = title->text;
        title->Object().SetActive(false);
    }
    if (Platform::Text* length = m_txtLength.Get()) length->text = Utils::FormatLength(m_durationSeconds);
    Show(m_logo3D, IsStereo(m_viewType));
    Show(m_lengthBadge, m_durationSeconds > 0);
}

void ContentSelectorNoVR::Callback_TextureLoaded(const Platform::WebRequest& request, const std::string& url) {
    ContentSelector::Callback_TextureLoaded(request, url);
}

void ContentSelectorNoVR::InitializeUI(bool) {
    SetFSMState(EntityState::_CONTENTSELECTOR_State, EntityState::CONTENTSELECTOR_Idle);
    if (auto* rect = Object().GetComponent<Platform::RectTransform>())
        m_rectTransform = rect->GetHandle<Platform::RectTransform>();
    if (Platform::Camera* camera = Platform::Camera::Main()) m_camera = camera->GetHandle<Platform::Camera>();
    m_isVisible = false;
}

void ContentSelectorNoVR::InitializeState() {
    switch (GetFSMState(EntityState::_CONTENTSELECTOR_State, FSMstate::Current)) {
        case EntityState::CONTENTSELECTOR_Idle:
        case EntityState::CONTENTSELECTOR_Selected:
            Show(m_infoPanel, true);
            break;
        default:
            break;
    }
}

void ContentSelectorNoVR::DeliverMessage(EntityMessage msg, const MessageData&, float) {
    Platform::Guard([&] {
        switch (msg) {
            case EntityMessage::UI_Enter:
                SetFSMState(EntityState::_CONTENTSELECTOR_State, EntityState::CONTENTSELECTOR_Selected);
                break;
            case EntityMessage::UI_Exit:
                SetFSMState(EntityState::_CONTENTSELECTOR_State, EntityState::CONTENTSELECTOR_Idle);
                break;
            case EntityMessage::UI_Click:
                EntityDB::SendMessage(EntityType::CatalogManagerNoVR, "",
                                      EntityMessage::CATALOGMANAGER_ShowContentDetails, MessageData(*this));
                break;
            default:
                break;
        }
    });
}

void ContentSelectorNoVR::CheckVisibility(bool) {
    Platform::RectTransform* rect = m_rectTransform.Get();
    if (Platform::Camera* camera = m_camera.Get(); camera && rect)
        m_isVisible = RendererExtensions::IsVisibleFrom(*rect, camera);
    Platform::Image* thumb = m_thumb.Get();
    const bool hasPicture = thumb && thumb->texture;
    if (thumb) thumb->Object().SetActive(m_isVisible && hasPicture);
    Show(m_thumbDefault, m_isVisible && !hasPicture);
    Show(m_logo360, m_isVisible && IsAroundViewer(m_viewType));
    Show(m_logo3D, m_isVisible && IsStereo(m_viewType));
    Show(m_lengthBadge, m_isVisible && m_durationSeconds > 0);
    Show(m_infoPanel, m_isVisible);
    if (Platform::Button* button = m_button.Get()) button->SetInteractable(m_isVisible);
}

}  // namespace Quenby
