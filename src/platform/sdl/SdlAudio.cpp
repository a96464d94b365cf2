#include "platform/sdl/SdlAudio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Quenby::Platform {

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Line(std::string("sound: no audio (") + SDL_GetError() + "); the run stays silent");
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &SdlAudio::Callback;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    m_rate = got.freq;
    m_channels = got.channels;
    if (!m_device) {
        Log::Line(std::string("sound: no audio device (") + SDL_GetError() + "); the run stays silent");
        return;
    }
    SDL_PauseAudioDevice(m_device, 0);
}

SdlAudio::~SdlAudio() {
    if (m_device) SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, std::uint8_t* stream, int length) {
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(float));
}

void SdlAudio::Mix(float* out, std::size_t floats) {
    std::fill(out, out + floats, 0.0f);
    std::lock_guard lock(m_mutex);
    for (Voice& voice : m_voices) {
        const auto& samples = *voice.samples;
        std::size_t n = std::min(floats, samples.size() - voice.position);
        for (std::size_t i = 0; i < n; ++i) out[i] += samples[voice.position + i];
        voice.position += n;
    }
    std::erase_if(m_voices, [](const Voice& v) { return v.position >= v.samples->size(); });
    for (std::size_t i = 0; i < floats; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

SdlAudio::Samples SdlAudio::Converted(const std::shared_ptr<AudioClip>& clip) {
    auto& slot = m_converted[clip.get()];
    if (slot.first.lock() == clip && slot.second) return slot.second;
    auto samples = std::make_shared<std::vector<float>>();
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(clip->Channels()), clip->Frequency(),
                                                 AUDIO_F32SYS, static_cast<Uint8>(m_channels), m_rate);
    if (stream) {
        const auto& in = clip->Samples();
        SDL_AudioStreamPut(stream, in.data(), static_cast<int>(in.size() * sizeof(float)));
        SDL_AudioStreamFlush(stream);
        samples->resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        int got = SDL_AudioStreamGet(stream, samples->data(), static_cast<int>(samples->size() * sizeof(float)));
        samples->resize(static_cast<std::size_t>(std::max(0, got)) / sizeof(float));
        SDL_FreeAudioStream(stream);
    } else {
        Log::Line("sound: the clip " + clip->Name() + " cannot be converted (" + SDL_GetError() + ")");
    }
    slot = {clip, samples};
    return samples;
}

void SdlAudio::Sync(Engine& engine) {
    if (!m_device) return;
    std::vector<AudioSource*> sources;
    engine.VisitActiveObjects([&](SceneObject& object) {
        for (const auto& c : object.Components())
            if (auto* source = ComponentCast<AudioSource>(c.get())) sources.push_back(source);
    });
    std::vector<Voice> starting;
    std::vector<const AudioSource*> stopping;
    for (AudioSource* source : sources) {
        auto [it, added] = m_watched.try_emplace(source, Watched{source->GetHandle<AudioSource>(), 0});
        Watched& watched = it->second;
        if (watched.source.Get() != source) watched = {source->GetHandle<AudioSource>(), 0};
        const bool due = source->IsPlaying() && source->DelayLeft() <= 0 && source->clip;
        if (due && watched.playCount != source->PlayCount()) {
            watched.playCount = source->PlayCount();
            stopping.push_back(source);
            starting.push_back({source, Converted(source->clip)});
        } else if (!source->IsPlaying()) {
            stopping.push_back(source);
        }
    }
    std::erase_if(m_watched, [](const auto& item) { return item.second.source.Expired(); });
    std::lock_guard lock(m_mutex);
    // Voices of sources that stopped, were destroyed or restarted end here.
    std::erase_if(m_voices, [&](const Voice& v) {
        return !m_watched.contains(v.source) || std::find(stopping.begin(), stopping.end(), v.source) != stopping.end();
    });
    for (Voice& v : starting) m_voices.push_back(std::move(v));
}

std::size_t SdlAudio::Voices() {
    std::lock_guard lock(m_mutex);
    return m_voices.size();
}

}  // namespace Quenby::Platform
