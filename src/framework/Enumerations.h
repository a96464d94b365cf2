#pragma once
// The small enumerations exchanged in message data, remote calls and stored settings.

#include "framework/EnumText.h"

// The calls to the content server.
#define QUENBY_REMOTE_CALL_IDS(X) \
    X(None, 0)                    \
    X(CheckInternetConnection, 1) \
    X(RegisterDevice, 2)          \
    X(GetAvailableContents, 3)    \
    X(GetCatalog, 4)              \
    X(TrackActivity, 5)           \
    X(GetMyRatings, 6)            \
    X(SendMyVote, 7)

// Result of classifying a server response.
#define QUENBY_REMOTE_CALL_ERROR_TYPES(X) \
    X(NoError, 0)                         \
    X(FirstAttemptsError, 1)              \
    X(LastAttemptError, 2)

// The build flavour; the text forms "Cardboard" and "NoVR" are what the setting "LastModality" holds.
#define QUENBY_BUILD_MODALITIES(X) \
    X(Oculus, 0)                   \
    X(Cardboard, 1)                \
    X(NoVR, 2)

#define QUENBY_CATEGORY_TYPES(X) \
    X(None, 0)                   \
    X(Live, 1)                   \
    X(LiveVR, 2)                 \
    X(ShortFilm, 3)              \
    X(ShortFilmVR, 4)            \
    X(Zezavaz2019, 5)

#define QUENBY_CONTENT_TYPES(X) \
    X(Video, 0)                 \
    X(Image, 1)

// Projection of a content: flat, 360° equirectangular (mono or stereo), 180° equirectangular (mono
// or stereo), two fisheye pictures side by side, a 360° equi-angular cubemap, a 3D film on the flat
// screen.
#define QUENBY_VIEW_TYPES(X) \
    X(Flat2D, 0)             \
    X(Mono360, 1)            \
    X(Stereo360, 2)          \
    X(Mono180, 3)            \
    X(Stereo180, 4)          \
    X(Fisheye180, 5)         \
    X(Cubemap360, 6)         \
    X(Flat3D, 7)

// Identity of a pointer target or button; travels in the data of UI_Enter, UI_Exit and UI_Click.
#define QUENBY_BUTTON_IDS(X)            \
    X(Button_Generic, 0)                \
    X(Button_VideoSelector, 1)          \
    X(Button_Training, 2)               \
    X(Button_Next, 3)                   \
    X(Button_Prev, 4)                   \
    X(Button_Confirm, 5)                \
    X(Button_Back, 6)                   \
    X(Button_ContentCategory, 7)        \
    X(Button_Play, 8)                   \
    X(Button_Pause, 9)                  \
    X(Button_Home, 10)                  \
    X(Button_Timeline, 11)              \
    X(Button_Exit, 12)                  \
    X(Button_VuvoroDade, 13)            \
    X(Button_ContentsDownload, 14)      \
    X(Button_ContentsStreaming, 15)     \
    X(Button_Recenter, 16)              \
    X(Button_Quit, 17)                  \
    X(Button_CancelQuit, 18)            \
    X(Button_Cardboard, 19)             \
    X(Button_CloseNoCardboardPanel, 20) \
    X(Button_Book, 21)                  \
    X(Button_Share, 22)                 \
    X(Button_Vote, 23)                  \
    X(Button_Search, 24)                \
    X(Button_SwitchTransport, 25)       \
    X(Button_SendVote, 26)              \
    X(Button_Ratings, 27)               \
    X(Button_CloseVotePanel, 28)        \
    X(Button_CloseRatingsPanels, 29)    \
    X(Button_Star, 30)                  \
    X(Button_GoOn, 31)                  \
    X(Button_NotNow, 32)                \
    X(Button_SubtitlesOn, 33)           \
    X(Button_SubtitlesOff, 34)

// The panels of the UI manager.
#define QUENBY_UI_OBJECT_IDS(X)       \
    X(ALL, 0)                         \
    X(WaitTrail, 1)                   \
    X(CanvasCardboardStuff, 2)        \
    X(PanelCardboardWait, 3)          \
    X(PanelCardboardRecenter, 4)      \
    X(PanelDownloadContents, 5)       \
    X(ButtonDownloadContents, 6)      \
    X(ProgressBarDownloadContents, 7) \
    X(PanelQuit, 8)                   \
    X(PanelControllerInactive, 9)     \
    X(PanelNoNetwork, 10)             \
    X(PanelWelcome, 11)               \
    X(WaitTrail2, 12)                 \
    X(PanelRatings, 13)               \
    X(PanelMyVote, 14)

// Input device; None means "no forcing: the flavour's default".
#define QUENBY_INPUT_MODALITIES(X) \
    X(None, 0)                     \
    X(Mouse, 1)                    \
    X(OculusController, 2)         \
    X(GazeTime, 3)

#define QUENBY_SWIPE_TYPES(X) \
    X(None, 0)                \
    X(Left, 1)                \
    X(Right, 2)               \
    X(Up, 3)                  \
    X(Down, 4)

// Feedback sounds of the input manager.
#define QUENBY_INPUT_SOUNDS(X) \
    X(Click, 0)                \
    X(Click2, 1)               \
    X(Click3, 2)               \
    X(DoubleClick2, 3)         \
    X(Drag, 4)                 \
    X(Drop, 5)                 \
    X(Swipe, 6)

// Sounds of the sound manager.
#define QUENBY_SOUND_IDS(X) X(Click, 0)

// All is the filter for every type.
#define QUENBY_DOWNLOAD_TYPES(X) \
    X(Texture, 0)                \
    X(Video, 1)                  \
    X(All, 2)

#define QUENBY_DOWNLOAD_STATES(X) \
    X(Queued, 0)                  \
    X(Downloading, 1)             \
    X(Done, 2)

namespace Quenby {

QUENBY_DECLARE_ENUM(RemoteCallId, QUENBY_REMOTE_CALL_IDS)
QUENBY_DECLARE_ENUM(RemoteCallErrorType, QUENBY_REMOTE_CALL_ERROR_TYPES)
QUENBY_DECLARE_ENUM(BuildModality, QUENBY_BUILD_MODALITIES)
QUENBY_DECLARE_ENUM(CategoryType, QUENBY_CATEGORY_TYPES)
QUENBY_DECLARE_ENUM(ContentType, QUENBY_CONTENT_TYPES)
QUENBY_DECLARE_ENUM(ViewType, QUENBY_VIEW_TYPES)
QUENBY_DECLARE_ENUM(ButtonId, QUENBY_BUTTON_IDS)
QUENBY_DECLARE_ENUM(UIobjectID, QUENBY_UI_OBJECT_IDS)
QUENBY_DECLARE_ENUM(InputModality, QUENBY_INPUT_MODALITIES)
QUENBY_DECLARE_ENUM(SwipeType, QUENBY_SWIPE_TYPES)
QUENBY_DECLARE_ENUM(InputSound, QUENBY_INPUT_SOUNDS)
QUENBY_DECLARE_ENUM(SoundId, QUENBY_SOUND_IDS)
QUENBY_DECLARE_ENUM(DownloadType, QUENBY_DOWNLOAD_TYPES)
QUENBY_DECLARE_ENUM(DownloadState, QUENBY_DOWNLOAD_STATES)

// Whether a content of this view type is seen around the viewer rather than on the flat screen.
constexpr bool IsAroundViewer(ViewType view) { return view != ViewType::Flat2D && view != ViewType::Flat3D; }
// Whether it holds a picture for each eye (3D).
constexpr bool IsStereo(ViewType view) {
    return view == ViewType::Stereo360 || view == ViewType::Stereo180 || view == ViewType::Fisheye180 ||
           view == ViewType::Flat3D;
}
// Whether it covers only the half sphere in front (a 180° or fisheye film).
constexpr bool IsHalfSphere(ViewType view) {
    return view == ViewType::Mono180 || view == ViewType::Stereo180 || view == ViewType::Fisheye180;
}

}  // namespace Quenby
