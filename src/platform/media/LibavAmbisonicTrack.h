#pragma once
// A film's ambisonic sound track read with libavformat, decoded with libavcodec and brought to the
// player's rate with libswresample, its four channels kept in the file's order (AmbiX: W, Y, Z, X).
// A track is marked ambisonic when its channel layout is the ambisonic one of first order
// ("ambisonic 1", as Opus in channel mapping family 2 and the spatial-audio metadata give it).
//
// Threads: as AmbisonicTrack (one thread calls; Cancel from any).
// Addresses: "file://" (escapes decoded) or "https://" with TLS verification on, against the CA
// file when one is given; a read that stalls for `timeoutSeconds` fails.

#include <memory>
#include <string>

#include "platform/audio/AmbisonicTrack.h"

namespace Quenby::Platform {

class LibavAmbisonicTrack : public AmbisonicTrack {
public:
    explicit LibavAmbisonicTrack(std::string caFile = {}, int timeoutSeconds = 15);
    ~LibavAmbisonicTrack() override;

    std::string Open(const std::string& url, int sampleRate, bool markedOnly) override;
    std::size_t Read(float* ambix, std::size_t frames) override;
    void Seek(int milliseconds) override;
    void Cancel() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace Quenby::Platform
