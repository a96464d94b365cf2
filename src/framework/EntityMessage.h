#pragma once
// The message identifiers of the bus. Values with no sender and no receiver are reserved: they
// exist and are delivered like any other, and every receiver ignores them.

#include "framework/EnumText.h"

#define QUENBY_ENTITY_MESSAGES(X)                \
    X(GENERIC_Activate, 0)                       \
    X(GENERIC_Deactivate, 1)                     \
    X(GENERIC_Show, 2)                           \
    X(GENERIC_ShowImmediate, 3)                  \
    X(GENERIC_Hide, 4)                           \
    X(GENERIC_HideImmediate, 5)                  \
    X(GENERIC_Create, 6)                         \
    X(GENERIC_Destroy, 7)                        \
    X(GENERIC_Load, 8)                           \
    X(GENERIC_Write, 9)                          \
    X(GENERIC_Start, 10)                         \
    X(GENERIC_Play, 11)                          \
    X(GENERIC_Stop, 12)                          \
    X(GENERIC_GoOn, 13)                          \
    X(GENERIC_GoBack, 14)                        \
    X(GENERIC_GoTo, 15)                          \
    X(GENERIC_Awake, 16)                         \
    X(GENERIC_Sleep, 17)                         \
    X(GENERIC_Select, 18)                        \
    X(GENERIC_Deselect, 19)                      \
    X(GENERIC_Enable, 20)                        \
    X(GENERIC_Disable, 21)                       \
    X(GENERIC_Pause, 22)                         \
    X(GENERIC_Unpause, 23)                       \
    X(GENERIC_SetData, 24)                       \
    X(GENERIC_Localize, 25)                      \
    X(GENERIC_Reset, 26)                         \
    X(GENERIC_Switch, 27)                        \
    X(GENERIC_TryQuit, 28)                       \
    X(GENERIC_Quit, 29)                          \
    X(GENERIC_Update, 30)                        \
    X(ENTITYDB_EraseAllMessages, 31)             \
    X(GAMEMANAGER_CheckInternetConnection, 32)   \
    X(CATALOG_Loaded, 33)                        \
    X(SOUNDMANAGER_Play, 34)                     \
    X(UIMANAGER_SetTextInfo, 35)                 \
    X(UIMANAGER_SetProgressPercentage, 36)       \
    X(UIMANAGER_SetProgressAbsolute, 37)         \
    X(UIMANAGER_AdaptUI, 38)                     \
    X(INPUTMANAGER_SetInputSystem, 39)           \
    X(INPUTMANAGER_SetInteractivity, 40)         \
    X(INPUTMANAGER_SetTouch, 41)                 \
    X(INPUTMANAGER_SetTouch2, 42)                \
    X(INPUTMANAGER_SetTouch3, 43)                \
    X(INPUTMANAGER_SetCustomRay, 44)             \
    X(INPUTMANAGER_SetCursorPosition, 45)        \
    X(INPUTMANAGER_SetSwipe, 46)                 \
    X(INPUTMANAGER_ItemSelected, 47)             \
    X(INPUTMANAGER_ItemDeselected, 48)           \
    X(INPUTMANAGER_OculusBack, 49)               \
    X(VOICEMANAGER_Speak, 50)                    \
    X(VOICEMANAGER_SpeakComplete, 51)            \
    X(VOICEMANAGER_Stop, 52)                     \
    X(VRPOINTER_Enter, 53)                       \
    X(VRPOINTER_Exit, 54)                        \
    X(UI_Enter, 55)                              \
    X(UI_Exit, 56)                               \
    X(UI_Down, 57)                               \
    X(UI_Click, 58)                              \
    X(UI_Up, 59)                                 \
    X(MEDIAMANAGER_VideoStarted, 60)             \
    X(MEDIAMANAGER_VideoEnded, 61)               \
    X(MEDIAMANAGER_SetNormalizedTime, 62)        \
    X(MEDIAMANAGER_ActivateTransportControl, 63) \
    X(MEDIAMANAGER_SwitchTransportControl, 64)   \
    X(TRANSPORTCONTROL_SetCursorPos, 65)         \
    X(TRANSPORTCONTROL_WriteTitle, 66)           \
    X(TRANSPORTCONTROL_WriteTime, 67)            \
    X(CATALOGMANAGER_ShowContentDetails, 68)     \
    X(MEDIAMANAGER_StreamLost, 69)

namespace Quenby {

QUENBY_DECLARE_ENUM(EntityMessage, QUENBY_ENTITY_MESSAGES)

}  // namespace Quenby
