// One language on screen: the captions and the notices of a run follow --language, else the
// locale where the player has texts for it, else Italian.

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/CaseName.h"
#include "support/Process.h"

namespace Quenby {
namespace {

using ::testing::HasSubstr;

// One run and the three texts it must show. They belong to one language, so a screen that mixes
// languages fails the case.
struct Language {
    const char* name;
    std::vector<std::string> options;
    std::string lang;  // LANG of the run
    const char* title;
    const char* notice;  // the countdown's first words
    const char* search;  // a button's caption
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Language; failures then show the case's name instead of raw bytes.
void PrintTo(const Language& c, std::ostream* out) { *out << c.name; }

// The first two cases set a locale that contradicts the option, so the option has to win. The last
// two give no option: en_GB leads to English, while de_DE falls back to Italian.
const Language kLanguages[] = {
    {"EnglishAsked", {"--language", "en"}, "it_IT.UTF-8", "No connection", "No network.", "Search"},
    {"ItalianAsked", {"--language", "it"}, "en_GB.UTF-8", "Nessuna connessione", "Rete non disponibile.", "Cerca"},
    {"FromTheLocale", {}, "en_GB.UTF-8", "No connection", "No network.", "Search"},
    {"LocaleWithoutTexts", {}, "de_DE.UTF-8", "Nessuna connessione", "Rete non disponibile.", "Cerca"},
};

class LanguageOnScreen : public ::testing::TestWithParam<Language> {};

TEST_P(LanguageOnScreen, CaptionsAndNoticesAgree) {
    const Language& c = GetParam();
    const auto dir = std::filesystem::temp_directory_path() / ("quenby-language-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The three reads share the time 2.5, so they look at the same moment of the run, and the quit
    // follows at 2.6. The server address below is a loopback port that should refuse connections,
    // which brings up the notice being read.
    std::ofstream(dir / "read.script")
        << "at 2.5 read \"lbl_no_network_title\"\nat 2.5 read \"txtNoNetworkCountdown\"\n"
           "at 2.5 read \"lbl_search\"\nat 2.6 quit\n";
    std::vector<std::string> args = {"--headless",
                                     "--modality",
                                     "NoVR",
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--server",
                                     "https://127.0.0.1:1",
                                     "--script",
                                     (dir / "read.script").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // LC_ALL and LC_MESSAGES outrank LANG in the POSIX locale rules, so both are overridden to
    // keep the tester's own settings from deciding the language.
    auto r = Testing::RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", args,
                                 Testing::EnvironmentWith({"LANG=" + c.lang, "LC_ALL=", "LC_MESSAGES="}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(std::string("read \"lbl_no_network_title\": ") + c.title));
    EXPECT_THAT(r.out, HasSubstr(std::string("read \"txtNoNetworkCountdown\": ") + c.notice));
    EXPECT_THAT(r.out, HasSubstr(std::string("read \"lbl_search\": ") + c.search));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageOnScreen, ::testing::ValuesIn(kLanguages), Testing::CaseName());

// Asking for German by option is an error with exit code 2, unlike a German locale, which quietly
// gives Italian.
TEST(LanguageOption, ALanguageWithoutTextsIsRefused) {
    auto r = Testing::RunProcess(std::string(QUENBY_BINARY_DIR) + "/quenby", {"--headless", "--language", "de"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("the player has texts in it and en only"));
}

}  // namespace
}  // namespace Quenby
