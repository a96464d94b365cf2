// A catalog from any server is cleaned before the player builds from it: repeated ids leave, the
// first record stays; overlong titles and descriptions are cut with an ellipsis.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "net/CatalogCleanup.h"
#include "support/EntityFixture.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::ordered_json;

std::string Repeated(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t copy = 0; copy < times; ++copy) repeated += text;
    return repeated;
}

std::vector<std::string> Names(const Json& catalog) {
    std::vector<std::string> names;
    for (const Json& record : catalog["contents"]) names.push_back(record.value("name", ""));
    return names;
}

TEST(CatalogCleanup, KeepsTheFirstOfRepeatedIdsAndLogsTheRest) {
    const Json catalog = Json::parse(R"({"contents": [
        {"id": 5, "name": "First"}, {"id": 6, "name": "Other"}, {"id": 5, "name": "Second"},
        {"name": "No id"}, {"id": 0, "name": "Zero"}, {"id": 0, "name": "Zero again"}, {"name": "No id again"}]})");
    Json cleaned;
    const std::vector<std::string> lines = LogLinesOf([&] { cleaned = CatalogCleanup::Cleaned(catalog); });
    EXPECT_THAT(Names(cleaned), ::testing::ElementsAre("First", "Other", "No id", "Zero", "Zero again", "No id again"));
    EXPECT_THAT(lines,
                ::testing::Contains(
                    "CatalogCleanup: record #3 (\"Second\") repeats the id 5 of record #1 (\"First\"): left out"));
}

TEST(CatalogCleanup, CutsOverlongTextsInCharactersWithAnEllipsis) {
    const std::string e = "\u00e9";  // two bytes, one character
    struct Case {
        const char* key;
        std::size_t limit;
    };
    for (const Case& c : {Case{"name", CatalogCleanup::kMaxNameLength}, Case{"info", CatalogCleanup::kMaxInfoLength}}) {
        SCOPED_TRACE(c.key);
        Json catalog = {{"contents", Json::array({{{"id", 1}, {c.key, Repeated(e, c.limit)}},
                                                  {{"id", 2}, {c.key, Repeated(e, c.limit + 1)}},
                                                  {{"id", 3}, {c.key, Repeated("a", 1000000)}}})}};
        const Json cleaned = CatalogCleanup::Cleaned(catalog);
        EXPECT_EQ(cleaned["contents"][0][c.key], Repeated(e, c.limit)) << "a text at the limit was cut";
        EXPECT_EQ(cleaned["contents"][1][c.key], Repeated(e, c.limit - 1) + "\u2026");
        EXPECT_EQ(cleaned["contents"][2][c.key], Repeated("a", c.limit - 1) + "\u2026");
    }
}

TEST(CatalogCleanup, LeavesWhatIsNotACatalogAlone) {
    for (const Json& other : {Json(), Json::array({1, 2}), Json{{"contents", "x"}}, Json{{"other", 1}}})
        EXPECT_EQ(CatalogCleanup::Cleaned(other), other);
}

}  // namespace
}  // namespace Quenby::Testing
