#include <gtest/gtest.h>

#include "catalog/TextFold.h"

namespace Quenby {
namespace {

TEST(TextFold, LowersAccentedGreekAndCyrillicCapitalsAndLeavesTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"LIVE Verona", "live verona"},
        {"ÈZE À L'ÉTÉ", "èze à l'été"},
        {"ÆØÅ ÇÑ Ÿ", "æøå çñ ÿ"},
        {"ŁÓDŹ ŠKODA Č", "łódź škoda č"},
        {"ΑΘΗΝΑ", "αθηνα"},
        {"МОСКВА Ё", "москва ё"},
        {"× ß ŉ ı", "× ß ŉ ı"},    // no capital, or none of its own: as they are
        {"\xC3 cut", "\xC3 cut"},  // not UTF-8: the byte stays
        {"日本", "日本"},
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(TextFold::Lower(text), lower) << text;
}

}  // namespace
}  // namespace Quenby
