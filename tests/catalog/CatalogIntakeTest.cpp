// The phone's records read ahead on worker threads keep exactly what one thread reading them in
// order kept: the same records, texts and rows (so the same list, search, details and local copy)
// and the same log lines in the same order, with repeated ids across the workers' chunks, texts
// to cut, rows that fail, records left off the list and a record that is not JSON.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalog/CatalogIntake.h"
#include "net/CatalogCleanup.h"
#include "platform/core/ChunkedWork.h"
#include "support/CatalogInOrder.h"
#include "support/EntityFixture.h"

namespace Quenby {
namespace {

using Json = nlohmann::ordered_json;
using Testing::Described;
using Testing::LogLinesOf;

constexpr std::size_t kRecords = 12 * Platform::ChunkedWork::kChunk + 5;

// Record i of a catalog with every kind of record the cleanup or the row treats apart.
std::string RecordText(std::size_t i) {
    Json record = {{"id", i + 1}, {"name", "Film " + std::to_string(i + 1)}, {"type", "VIDEO"}};
    Json tags = Json::array({i % 2 ? "#live" : "#livevr"});
    if (i % 5 == 0) tags.push_back("#highlights");
    if (i % 37 == 0) tags.push_back("#poster");                            // off the list
    if (i % 97 == 96) record["id"] = i - 60;                               // repeats an earlier chunk's id
    if (i % 89 == 88) record["id"] = i + 2;                                // taken by a later record
    if (i % 101 == 50) record["name"] = std::string(600, 'x') + "\u00e8";  // cut
    if (i % 103 == 70) record["info"] = std::string(10001, 'i');           // cut
    if (i % 107 == 30) record["name"] = std::string(CatalogCleanup::kMaxNameLength, 'n');  // just not cut
    if (i % 127 == 1) record.erase("id");                                                  // never repeats
    if (i % 131 == 2) record["id"] = 0;                                                    // never repeats
    record["tags"] = tags;
    if (i % 109 == 8) record["tags"] = "#live #livevr";  // the row fails
    if (i % 113 == 9) record["name"] = 12;               // the row fails
    if (i == 333) return "7";                            // not an object
    // Spacing inside the text: a kept text is the record's own.
    return i % 3 ? record.dump() : record.dump(1);
}

std::vector<CatalogRecord> InOrder(const std::vector<std::string_view>& texts) {
    std::vector<CatalogRecord> kept;
    Testing::KeepInOrder(texts, kept);
    return kept;
}

class CatalogIntakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kRecords; ++i) m_texts.push_back(RecordText(i));
        for (const std::string& t : m_texts) m_views.push_back(t);
    }
    std::vector<std::string> m_texts;
    std::vector<std::string_view> m_views;
};

TEST_F(CatalogIntakeTest, ReadAheadKeepsWhatOneThreadInOrderKept) {
    std::vector<CatalogRecord> inOrder;
    const std::vector<std::string> inOrderLog = LogLinesOf([&] { inOrder = InOrder(m_views); });
    std::vector<CatalogRecord> ahead;
    const std::vector<std::string> aheadLog = LogLinesOf([&] {
        CatalogIntake intake(m_views.size());
        intake.KeepTexts(m_views);
        ahead = intake.TakeKept();
    });
    EXPECT_EQ(Described(ahead), Described(inOrder));
    EXPECT_EQ(aheadLog, inOrderLog);
    // The fixture does reach each path.
    EXPECT_THAT(inOrderLog, ::testing::Contains(::testing::HasSubstr("repeats the id")));
    EXPECT_THAT(inOrderLog, ::testing::Contains(::testing::HasSubstr("characters: cut")));
    EXPECT_THAT(inOrderLog, ::testing::Contains(::testing::HasSubstr("the catalog is in the older format")));
    EXPECT_LT(ahead.size(), kRecords);
}

TEST_F(CatalogIntakeTest, ARecordThatIsNotJsonFailsAsItDidWithTheRecordsBeforeItKept) {
    for (std::size_t broken : {std::size_t{0}, std::size_t{200}, kRecords - 1}) {
        std::vector<std::string_view> views = m_views;
        const std::string text = R"({"id":1,"name":)";
        views[broken] = text;
        std::string inOrderFailure, aheadFailure;
        const std::vector<std::string> inOrderLog = LogLinesOf([&] {
            try {
                InOrder(views);
            } catch (const std::exception& e) {
                inOrderFailure = e.what();
            }
        });
        CatalogIntake intake(views.size());
        const std::vector<std::string> aheadLog = LogLinesOf([&] {
            try {
                intake.KeepTexts(views);
            } catch (const std::exception& e) {
                aheadFailure = e.what();
            }
        });
        ASSERT_FALSE(inOrderFailure.empty()) << broken;
        EXPECT_EQ(aheadFailure, inOrderFailure) << broken;
        EXPECT_EQ(aheadLog, inOrderLog) << broken;
        std::vector<CatalogRecord> before;
        LogLinesOf([&] { before = InOrder(std::vector<std::string_view>(views.begin(), views.begin() + broken)); });
        EXPECT_EQ(Described(intake.TakeKept()), Described(before)) << broken;
    }
}

}  // namespace
}  // namespace Quenby
