#pragma once
// Small encoded pictures for image transfers and decoders: the left half red, the right half blue.

#include <string>

namespace Quenby::Testing {

std::string MakePng(int width, int height);
std::string MakeJpeg(int width, int height);

}  // namespace Quenby::Testing
