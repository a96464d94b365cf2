#pragma once

#include <string>
#include <string_view>

#include "core/FilmProbe.h"
#include "core/ViewType.h"

namespace QuenbyServer {

// Guesses a film's view type from its file name and its stream data, the way films are commonly
// named: "_360" for a 360° film, "_180" or "_VR180" for a 180° one, "_fisheye", "_eac" (a
// cubemap), "_TB", "_OU" or "_3dv" for top-bottom stereo, "_LR", "_SBS" or "_3dh" for side-by-side
// stereo, "_3D" with one of those for a 3D film on the flat screen. Name tokens are the parts between spaces and punctuation,
// compared without case, so "Lr" counts and "world" does not.
class ViewGuess {
public:
    // Stream data wins over the name where it says something, and the name over the frame's shape:
    // the spherical metadata's projection, else the name's, else any spherical metadata or a 2:1
    // frame (not for a "3D" name) make a film 360°; a stereo layout in the metadata, else the
    // name's, decides the eyes. Stereo films without "3D" are seen around the viewer; a 180° film
    // that says nothing of its eyes is side-by-side stereo in a 2:1 frame, else mono.
    static ViewType Guess(std::string_view fileName, const FilmFacts& facts);

    // A title from a file name: its stem without view tokens, the parts joined by spaces
    // ("harbour_lights_360_TB.mp4" -> "harbour lights"); the stem when nothing else is left.
    static std::string TitleOf(std::string_view fileName);
};

}  // namespace QuenbyServer
