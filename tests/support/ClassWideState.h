#pragma once

// One reset of every class-wide state of the system, used by every fixture before and after
// each test, so that no test sees what another left behind.

#include "app/ModalityManager.h"
#include "catalog/SharedThumbnails.h"
#include "framework/EntityDB.h"
#include "input/InputManager.h"
#include "input/OculusControllerInput.h"
#include "net/DownloadManager.h"
#include "net/RemoteApi.h"
#include "playback/MediaManager.h"
#include "presentation/SoundManager.h"
#include "presentation/UImanager.h"
#include "state/GeneralData.h"

namespace Quenby::Testing {

inline void ResetClassWideState() {
    EntityDB::Reset();
    GeneralData::Reset();
    DownloadManager::Reset();
    SharedThumbnails::Reset();
    UImanager::Reset();
    SoundManager::Reset();
    InputManager::Reset();
    OculusControllerInput::Reset();
    MediaManager::Reset();
    ModalityManager::Reset();
    RemoteApi::SetCallTimeout(RemoteApi::kTimeout);
}

}  // namespace Quenby::Testing
