#include "platform/sdl/SdlSoundOutput.h"

#include <SDL2/SDL.h>

namespace Quenby::Platform {

SdlSoundOutput::~SdlSoundOutput() {
    if (m_device) SDL_CloseAudioDevice(m_device);
    if (m_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlSoundOutput::Start(int sampleRate, Pull pull) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("SdlSoundOutput: no audio (") + SDL_GetError() + ")";
    m_initialised = true;
    m_pull = std::move(pull);
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlSoundOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // Rate, format and channels as asked (SDL converts); only the buffer may differ.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!m_device) return std::string("SdlSoundOutput: no audio device (") + SDL_GetError() + ")";
    m_latency = got.samples;
    SDL_PauseAudioDevice(m_device, 0);
    return {};
}

void SdlSoundOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto* output = static_cast<SdlSoundOutput*>(self);
    output->m_pull(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / (2 * sizeof(float)));
}

}  // namespace Quenby::Platform
