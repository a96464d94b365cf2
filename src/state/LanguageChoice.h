#pragma once
// Which language the player shows: the languages it has texts for (captions and messages), and
// the choice from the locale when none is asked for.

#include <string>
#include <string_view>

namespace Quenby {

struct LanguageChoice {
    static constexpr std::string_view kLanguages[] = {"it", "en"};
    static constexpr std::string_view kDefault = "it";

    static bool Offered(std::string_view code);
    // The language of the first set one of LC_ALL, LC_MESSAGES and LANG ("en_GB.UTF-8" -> "en")
    // when the player has texts for it, else kDefault.
    static std::string FromEnvironment();
};

}  // namespace Quenby
