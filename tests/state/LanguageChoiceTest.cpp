/*
 * Sets LC_ALL, LC_MESSAGES and LANG to each combination in a table and checks the language that
 * FromEnvironment picks. The first variable that is not empty decides alone, even when its
 * language has no texts: French in LC_MESSAGES gives "it" although LANG asks for English.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "state/LanguageChoice.h"

namespace Quenby {
namespace {

TEST(LanguageChoice, TheFirstSetLocaleVariableChoosesWhereThePlayerHasTexts) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* chosen;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", "en"},
        {nullptr, nullptr, "it_IT.UTF-8", "it"},
        {nullptr, "en_US", "it_IT.UTF-8", "en"},
        {"it_CH@euro", "en_US", "en_US", "it"},
        {"", "", "en", "en"},                     // empty counts as not set
        {nullptr, nullptr, "de_DE.UTF-8", "it"},  // no texts in German: the default
        {nullptr, nullptr, "C.UTF-8", "it"},
        {nullptr, "fr_FR.UTF-8", "en_GB", "it"},  // the first set one decides
        {nullptr, nullptr, nullptr, "it"},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        // A null entry removes the variable, so values from the shell or the previous case cannot
        // leak in. An empty text is still set, which keeps the two cases apart.
        for (int i = 0; i < 3; ++i) values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        EXPECT_EQ(LanguageChoice::FromEnvironment(), c.chosen)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "C.UTF-8", 1);
}

}  // namespace
}  // namespace Quenby
