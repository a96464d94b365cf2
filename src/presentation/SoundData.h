#pragma once
// One sound of the sound manager: its id and its clip.

#include <memory>

#include "framework/Enumerations.h"

namespace Quenby {

namespace Platform {
class AudioClip;
}

struct SoundData {
    SoundData(SoundId id, std::shared_ptr<Platform::AudioClip> clip) : m_id(id), m_clip(std::move(clip)) {}

    SoundId m_id;
    std::shared_ptr<Platform::AudioClip> m_clip;
};

}  // namespace Quenby
