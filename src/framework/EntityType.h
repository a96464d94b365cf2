#pragma once
// The entity type names used as bus addresses. The registry files each entity under its own
// class name, so a type name reaches entities only when it spells their class exactly.

#include <string_view>

namespace Quenby::EntityType {

inline constexpr std::string_view BROADCAST = "BROADCAST";  // every registered entity of every type
inline constexpr std::string_view GameManager = "GameManager";
inline constexpr std::string_view GameManagerNoVR = "GameManagerNoVR";
inline constexpr std::string_view UImanager = "UImanager";
inline constexpr std::string_view InputManager = "InputManager";
inline constexpr std::string_view ContentsMenu = "ContentsMenu";  // no entity of this type exists
inline constexpr std::string_view MediaButton = "MediaButton";    // no entity of this type exists
inline constexpr std::string_view VoiceManager = "VoiceManager";  // no entity of this type exists
inline constexpr std::string_view Displayer = "Displayer";        // no entity of this type exists
inline constexpr std::string_view MouseInput = "MouseInput";
inline constexpr std::string_view MediaManager = "MediaManager";
inline constexpr std::string_view CatalogManager = "CatalogManager";
inline constexpr std::string_view CatalogManagerNoVR = "CatalogManagerNoVR";
// Headset content items only; phone content items register as "ContentSelectorNoVR".
inline constexpr std::string_view ContentSelector = "ContentSelector";
inline constexpr std::string_view ContentCategorySelector = "ContentCategorySelector";
inline constexpr std::string_view TransportControl = "TransportControl";
inline constexpr std::string_view PosterManager = "PosterManager";
inline constexpr std::string_view Camera360Manager = "Camera360Manager";
inline constexpr std::string_view ResumeOffer = "ResumeOffer";

}  // namespace Quenby::EntityType
