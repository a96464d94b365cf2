#pragma once
// A content item of the phone catalog: a row of the list. A click opens its details (it sends
// CATALOGMANAGER_ShowContentDetails with itself to "CatalogManagerNoVR") instead of playing it.
// The build copies the title into a plain label and hides the rich title label, which keeps its
// text for the search and the details panel.

#include "catalog/ContentSelector.h"

namespace Quenby {

namespace Platform {
class Button;
class Camera;
class RectTransform;
}  // namespace Platform

class ContentSelectorNoVR : public ContentSelector {
public:
    Platform::Handle<Platform::Camera> m_camera;
    Platform::Handle<Platform::Button> m_button;
    Platform::Handle<Platform::Text> m_txtTitleSimple;
    // Badges: 3D for a stereo film, its length when the record gives one.
    Platform::Handle<Platform::SceneObject> m_logo3D;
    Platform::Handle<Platform::SceneObject> m_lengthBadge;
    Platform::Handle<Platform::Text> m_txtLength;
    Platform::Handle<Platform::RectTransform> m_rectTransform;
    bool m_isVisible = false;

    void Create_Zephrin(const nlohmann::ordered_json& record, const std::string& baseName, CategoryType category,
                        bool isHighlight) override;
    void Callback_TextureLoaded(const Platform::WebRequest& request, const std::string& url) override;

    void InitializeUI(bool bImmediate) override;
    void InitializeState() override;
    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;

    // Shows the item's parts exactly when it is on screen (the argument has no effect).
    void CheckVisibility(bool forceCheck);
};

}  // namespace Quenby
