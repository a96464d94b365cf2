// A contents answer cut into its records means what the whole answer means: put back together
// (the rest parsed, each record parsed into "contents"), it is the answer parsed whole. Where that
// is not certain (repeated or escaped keys, empty records, nesting past the limit, text that is
// not one object) the answer is left whole, for the usual parse to read or refuse.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "net/CatalogAnswer.h"
#include "platform/core/JsonText.h"
#include "support/CaseName.h"

namespace Quenby::Testing {
namespace {

using Json = nlohmann::ordered_json;

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Cut {
    const char* name;
    std::string text;
    std::vector<std::string> records;  // when cut
};
void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

const Cut kCut[] = {
    {"Compact",
     R"({"status":"OK","data":{"contents":[{"id":1,"tags":["#a"]},{"id":2}],"posters":[]}})",
     {R"({"id":1,"tags":["#a"]})", R"({"id":2})"}},
    {"Empty", R"({"status":"OK","data":{"contents":[]}})", {}},
    {"EmptyWithSpace", "{\"data\":{\"contents\":[ \n ]}}", {}},
    {"Pretty",
     "{\n  \"data\": {\n    \"contents\": [\n      {\"id\": 1} ,\n\t{\"id\": 2}\n    ]\n  }\n}",
     {R"({"id": 1})", R"({"id": 2})"}},
    {"StringsWithBracketsCommasAndEscapes",
     R"({"data":{"contents":[{"name":"a,]}[{\"q\\"},"x\\",{"info":"\u005d\\\""}]}})",
     {R"({"name":"a,]}[{\"q\\"})", R"("x\\")", R"({"info":"\u005d\\\""})"}},
    {"RecordsOfAnyKind",
     R"({"data":{"contents":[1, "two", [3,[4]], null, {"contents":[5]}]}})",
     {"1", R"("two")", "[3,[4]]", "null", R"({"contents":[5]})"}},
    {"ContentsAfterOtherMembers",
     R"({"data":{"owner":{"contents":[9]},"contents":[{"id":1}]},"status":"OK"})",
     {R"({"id":1})"}},
    {"AtTheNestingLimit",
     R"({"data":{"contents":[)" + Nested(Platform::JsonText::kMaxDepth - 3) + "]}}",
     {Nested(Platform::JsonText::kMaxDepth - 3)}},
};

class CatalogAnswerCut : public ::testing::TestWithParam<Cut> {};

TEST_P(CatalogAnswerCut, PutBackTogetherIsTheAnswerParsedWhole) {
    const Cut& c = GetParam();
    const CatalogAnswer answer = CatalogAnswer::Cut(c.text);
    ASSERT_TRUE(answer.cut);
    EXPECT_THAT(answer.records, ::testing::ElementsAreArray(c.records));
    Json whole = Platform::JsonText::ParseOrdered(answer.rest, "the rest");
    ASSERT_EQ(whole["data"]["contents"], Json::array());
    for (std::string_view record : answer.records) whole["data"]["contents"].push_back(Json::parse(record));
    EXPECT_EQ(whole, Platform::JsonText::ParseOrdered(c.text, "the answer"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogAnswerCut, ::testing::ValuesIn(kCut), CaseName());

struct Whole {
    const char* name;
    std::string text;
};
void PrintTo(const Whole& c, std::ostream* out) { *out << c.name; }

const Whole kWhole[] = {
    {"NotJson", "not json"},
    {"NoText", ""},
    {"AnArray", R"([{"data":{"contents":[]}}])"},
    {"NoData", R"({"status":"OK"})"},
    {"DataNotAnObject", R"({"data":[{"contents":[]}]})"},
    {"ContentsNotAnArray", R"({"data":{"contents":{"id":1}}})"},
    {"ContentsOutsideData", R"({"contents":[1],"data":{}})"},
    {"DataTwice", R"({"data":{"contents":[1]},"data":{"contents":[2]}})"},
    {"ContentsTwice", R"({"data":{"contents":[1],"contents":[2]}})"},
    {"EscapedKey", R"({"data":{"cont\u0065nts":[1]}})"},
    {"EscapedKeySpellingContents", R"({"data":{"contents":[1],"c\u006fntents":[2]}})"},
    {"EscapedKeySpellingData", R"({"data":{"contents":[1]},"d\u0061ta":{"contents":[2]}})"},
    {"EmptyFirstRecord", R"({"data":{"contents":[,1]}})"},
    {"EmptyLastRecord", R"({"data":{"contents":[1,]}})"},
    {"EmptyRecordBetween", R"({"data":{"contents":[1,,2]}})"},
    {"Unclosed", R"({"data":{"contents":[1,2])"},
    {"Mismatched", R"({"data":{"contents":[1}]}})"},
    {"UnterminatedString", R"({"data":{"contents":["abc]}})"},
    {"TextAfterTheAnswer", R"({"data":{"contents":[]}} {})"},
    {"NulAfterARecord", std::string(R"({"data":{"contents":["x")") + '\0' + "junk]}}"},
    {"ByteOrderMarkBeforeARecord",
     "{\"data\":{\"contents\":[1,\xEF\xBB\xBF"
     "2]}}"},
    {"NotAValue", R"({"data":{"contents":[1,x]}})"},
    {"PastTheNestingLimit", R"({"data":{"contents":[)" + Nested(Platform::JsonText::kMaxDepth - 2) + "]}}"},
    {"DeepElsewhere", R"({"data":{"contents":[]},"x":)" + Nested(200000) + "}"},
};

class CatalogAnswerWhole : public ::testing::TestWithParam<Whole> {};

TEST_P(CatalogAnswerWhole, IsLeftForTheUsualParse) {
    const Whole& c = GetParam();
    const CatalogAnswer answer = CatalogAnswer::Cut(c.text);
    EXPECT_FALSE(answer.cut);
    EXPECT_EQ(answer.rest, c.text);
    EXPECT_TRUE(answer.records.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogAnswerWhole, ::testing::ValuesIn(kWhole), CaseName());

}  // namespace
}  // namespace Quenby::Testing
