#include <gtest/gtest.h>

#include "framework/EntityMessage.h"
#include "framework/EntityState.h"
#include "framework/EntityType.h"
#include "framework/Enumerations.h"

namespace Quenby {
namespace {

struct TextCase {
    std::string text;
    std::string expected;
};

// The first and last value of each enumeration (the last one also fixes its count), the values
// other parts store or log, and a number outside the enumeration.
TEST(Enumerations, TextFormIsTheName) {
    const TextCase cases[] = {
        {ToString(EntityMessage::GENERIC_Activate), "GENERIC_Activate"},
        {ToString(static_cast<EntityMessage>(31)), "ENTITYDB_EraseAllMessages"},
        {ToString(static_cast<EntityMessage>(68)), "CATALOGMANAGER_ShowContentDetails"},
        {ToString(static_cast<EntityMessage>(69)), "MEDIAMANAGER_StreamLost"},
        {ToString(static_cast<EntityMessage>(70)), "70"},
        {ToString(static_cast<EntityState>(6)), "GAMEMANAGER_CatalogNavigation"},
        {ToString(static_cast<EntityState>(25)), "_CATALOGMANAGER_State"},
        {ToString(static_cast<EntityState>(40)), "CAMERA360MANAGER_Active"},
        {ToString(static_cast<EntityState>(41)), "41"},
        {ToString(static_cast<EntityState>(-1)), "-1"},
        {ToString(FSMstate::Previous), "Previous"},
        {ToString(static_cast<RemoteCallId>(3)), "GetAvailableContents"},
        {ToString(static_cast<RemoteCallId>(7)), "SendMyVote"},
        {ToString(static_cast<RemoteCallErrorType>(2)), "LastAttemptError"},
        {ToString(static_cast<BuildModality>(1)), "Cardboard"},
        {ToString(static_cast<BuildModality>(2)), "NoVR"},
        {ToString(static_cast<CategoryType>(5)), "Zezavaz2019"},
        {ToString(static_cast<ContentType>(1)), "Image"},
        {ToString(static_cast<ViewType>(2)), "Stereo360"},
        {ToString(static_cast<ButtonId>(13)), "Button_VuvoroDade"},
        {ToString(static_cast<ButtonId>(30)), "Button_Star"},
        {ToString(static_cast<ButtonId>(32)), "Button_NotNow"},
        {ToString(static_cast<UIobjectID>(0)), "ALL"},
        {ToString(static_cast<UIobjectID>(14)), "PanelMyVote"},
        {ToString(static_cast<InputModality>(3)), "GazeTime"},
        {ToString(static_cast<SwipeType>(4)), "Down"},
        {ToString(static_cast<InputSound>(6)), "Swipe"},
        {ToString(static_cast<SoundId>(0)), "Click"},
        {ToString(static_cast<DownloadType>(2)), "All"},
        {ToString(static_cast<DownloadState>(2)), "Done"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Enumerations, NumbersAreFixed) {
    EXPECT_EQ(static_cast<int>(EntityMessage::INPUTMANAGER_SetCustomRay), 44);
    EXPECT_EQ(static_cast<int>(EntityMessage::UI_Click), 58);
    EXPECT_EQ(static_cast<int>(EntityState::_CONTENTSELECTOR_State), 31);
    EXPECT_EQ(static_cast<int>(ButtonId::Button_Quit), 17);
    EXPECT_EQ(static_cast<int>(UIobjectID::PanelNoNetwork), 10);
    static_assert(sizeof(EntityMessage) == 4 && sizeof(EntityState) == 4 && sizeof(BuildModality) == 4);
}

TEST(Enumerations, EntityTypesSpellClassNames) {
    EXPECT_EQ(EntityType::BROADCAST, "BROADCAST");
    EXPECT_EQ(EntityType::CatalogManagerNoVR, "CatalogManagerNoVR");
    EXPECT_EQ(EntityType::ContentSelector, "ContentSelector");
    EXPECT_EQ(EntityType::Camera360Manager, "Camera360Manager");
}

}  // namespace
}  // namespace Quenby
