#pragma once
// The contract a decoder of a film's ambisonic sound track meets for FilmSpatialSound (the one on
// libavformat in the program, platform/media/LibavAmbisonicTrack).
//
// Threads: Open, Read and Seek are called by one thread at a time (the film sound's decoding
// thread); Cancel may be called from any thread while they run.

#include <cstddef>
#include <string>

namespace Quenby::Platform {

// How a film's sound is to be played.
enum class FilmSoundTrack {
    AsIs,               // the player's own track, as it comes (head-locked)
    Ambisonic,          // its four channels are first-order AmbiX (the catalog says so)
    AmbisonicIfMarked,  // first-order AmbiX if the file marks its four-channel track so, else as is
};

class AmbisonicTrack {
public:
    static constexpr int kChannels = 4;

    virtual ~AmbisonicTrack() = default;

    // Opens the sound track of `url` ("file://" or "https://") decoded at `sampleRate`, held at
    // its start. With `markedOnly`, only a track the file marks as ambisonic is taken; otherwise
    // any four-channel track is read as W, Y, Z, X. Returns an empty text, or why the track cannot
    // be played this way (naming the address).
    virtual std::string Open(const std::string& url, int sampleRate, bool markedOnly) = 0;
    // Writes up to `frames` frames of four interleaved channels from the read position; fewer only
    // at the end of the track or after a read error (said in the log), 0 from then on.
    virtual std::size_t Read(float* ambix, std::size_t frames) = 0;
    // The next Read starts at `milliseconds` into the film, to the frame.
    virtual void Seek(int milliseconds) = 0;
    // Any thread: a blocked Open or Read gives up soon and the track reads as ended.
    virtual void Cancel() = 0;
};

}  // namespace Quenby::Platform
