#include "state/LanguageChoice.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace Quenby {

bool LanguageChoice::Offered(std::string_view code) {
    return std::find(std::begin(kLanguages), std::end(kLanguages), code) != std::end(kLanguages);
}

std::vector<std::string> LanguageChoice::SubtitleNames(std::string_view code) {
    const auto* language = std::find(std::begin(kLanguages), std::end(kLanguages), code);
    if (language == std::end(kLanguages)) return {std::string(code)};
    return {std::string(language->code), std::string(language->fileCode)};
}

std::string LanguageChoice::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view locale(value);
        const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
        return Offered(code) ? std::string(code) : std::string(kDefault);
    }
    return std::string(kDefault);
}

}  // namespace Quenby
