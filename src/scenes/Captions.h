#pragma once
// The designed text of each label, by the label's id (its object name, which is also the id its
// translations are found under), in the language on screen (GeneralData::language: "it" or "en").

#include <string>
#include <string_view>

namespace Quenby::Captions {

// The caption of `labelId`; a label without an entry shows its id.
std::string For(std::string_view labelId);
// The same, with `fallback` for a label without an entry.
std::string Or(std::string_view labelId, std::string_view fallback);

}  // namespace Quenby::Captions
