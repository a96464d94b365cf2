#pragma once
// Which language the player shows: the languages it has texts for (captions and messages), and
// the choice from the locale when none is asked for.

#include <string>
#include <string_view>
#include <vector>

namespace Quenby {

struct LanguageChoice {
    struct Language {
        std::string_view code;      // two letters, as the locale and --language name it
        std::string_view fileCode;  // three letters, as film files name their tracks
        bool operator==(std::string_view other) const { return code == other; }
    };
    static constexpr Language kLanguages[] = {{"it", "ita"}, {"en", "eng"}};
    static constexpr std::string_view kDefault = "it";

    static bool Offered(std::string_view code);
    // How subtitle tracks and files may name the language `code`: its two and three letters.
    static std::vector<std::string> SubtitleNames(std::string_view code);
    // The language of the first set one of LC_ALL, LC_MESSAGES and LANG ("en_GB.UTF-8" -> "en")
    // when the player has texts for it, else kDefault.
    static std::string FromEnvironment();
};

}  // namespace Quenby
