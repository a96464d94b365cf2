#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/RatingSummary.h"

using QuenbyServer::RatingSummary;

namespace {

struct RatingCase {
    double rating;
    std::optional<int> stars;
};

TEST(RatingSummaryTest, ReadsTheFiveRatingValuesAndWithdrawal) {
    const RatingCase cases[] = {
        {0.2, 1},
        {static_cast<double>(0.4f), 2},  // a player's 32-bit float, widened
        {0.6, 3},
        {static_cast<double>(0.8f), 4},
        {1.0, 5},
        {-1.0, 0},
        {0.0, std::nullopt},
        {0.5, std::nullopt},
        {0.81, std::nullopt},
        {1.2, std::nullopt},
        {5.0, std::nullopt},
        {-0.2, std::nullopt},
    };
    for (const RatingCase& testCase : cases) {
        EXPECT_EQ(RatingSummary::StarsOfRating(testCase.rating), testCase.stars) << testCase.rating;
    }
}

TEST(RatingSummaryTest, WritesTotalMeanAndDetailsByRatingValue) {
    RatingSummary summary;
    EXPECT_EQ(summary.ToJson().dump(), R"({"total":0,"mean":0.0,"details":{"0.2":0,"0.4":0,"0.6":0,"0.8":0,"1":0}})");

    summary.Add(4, 3);
    summary.Add(5, 7);
    const auto json = summary.ToJson();
    EXPECT_EQ(json["total"], 10);
    EXPECT_DOUBLE_EQ(json["mean"].get<double>(), (3 * 0.8 + 7 * 1.0) / 10);
    EXPECT_EQ(json["details"].dump(), R"({"0.2":0,"0.4":0,"0.6":0,"0.8":3,"1":7})");
}

// A vote's answer writes its summary without the JSON library: the same text, for every mix of
// up to three votes per number of stars (means of many lengths, whole ones included).
TEST(RatingSummaryTest, WritesTheSameTextWithoutTheJsonTree) {
    for (int mix = 0; mix < 4 * 4 * 4 * 4 * 4; ++mix) {
        RatingSummary summary;
        for (int stars = 1, rest = mix; stars <= RatingSummary::kMaxStars; ++stars, rest /= 4) {
            summary.Add(stars, rest % 4);
        }
        std::string text;
        summary.AppendJson(text);
        ASSERT_EQ(text, summary.ToJson().dump()) << "mix " << mix;
    }
}

}  // namespace
