#include <gtest/gtest.h>

#include <limits>

#include "support/EntityFixture.h"
#include "util/Utils.h"

namespace Quenby::Testing {
namespace {

TEST(SafeFilename, ReplacesEachCharacterOfBothGroupsByOneUnderscore) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a/b:c.mp4", "a_b:c.mp4"},
        {"x//y", "x__y"},
        {"Rock & Roll (2019)?.mp4", "Rock _ Roll _2019__.mp4"},
        {"perché £5°", "perché _5_"},
        {"", ""},
        {"Night Train - 4K, #1 <v2> @home; ~a+b.mp4", "Night Train - 4K, #1 <v2> @home; ~a+b.mp4"},
        {"\\|!\"£$%&/()='?^[]*{}°§", "______________________"},
        {std::string("a\0b", 3), "a_b"},
        {"ÀÉ§©", "ÀÉ_©"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::GetSafeFilename(c.in), c.out) << c.in;
}

TEST(SafeFilename, LogsTheInput) {
    auto lines = LogLinesOf([] { Utils::GetSafeFilename("a b.mp4"); });
    EXPECT_EQ(lines, std::vector<std::string>{"GetSafeFileName: a b.mp4"});
}

TEST(MakeUrlSure, UpgradesOnlyPlainHttp) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://cdn.example.org/a.jpg", "https://cdn.example.org/a.jpg"},
        {"https://cdn.example.org/a.jpg", "https://cdn.example.org/a.jpg"},
        {"HTTP://cdn.example.org/a.jpg", "HTTP://cdn.example.org/a.jpg"},
        {"file:///data/a.jpg", "file:///data/a.jpg"},
        {"http:", "https:"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Utils::MakeUrlSure(in), out) << in;
}

TEST(FormatTime, ShowsOnlyThePartsItNeeds) {
    const std::pair<float, std::string> cases[] = {
        {0, "00"},          {5, "05"},          {59.9f, "59"},      {65, "01:05"},         {600, "10:00"},
        {3600, "01:00:00"}, {3725, "01:02:05"}, {3605, "01:00:05"}, {360000, "100:00:00"}, {3599.5f, "59:59"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Utils::FormatTime(seconds, true, true), text) << seconds;
        EXPECT_EQ(Utils::FormatTime(seconds, false, false), text) << seconds;
    }
}

// A badge's length: minutes always, seconds in two digits, rounded; nothing for no length.
TEST(FormatLength, MinutesAndSecondsToTheNearestSecond) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, std::string> cases[] = {
        {12, "0:12"},      {59.6f, "1:00"},
        {65, "1:05"},      {600, "10:00"},
        {3725, "1:02:05"}, {0, ""},
        {-3, ""},          {std::numeric_limits<float>::quiet_NaN(), ""},
        {inf, ""},         {1e30f, "168:00:00"},  // cut at a week
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Utils::FormatLength(seconds), text) << seconds;
}

// A player may report an unknown duration: no value of the float type is undefined behaviour.
TEST(FormatTime, StaysDefinedForUnknownAndHugeTimes) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Utils::FormatTime(std::numeric_limits<float>::quiet_NaN()), "--");
    EXPECT_EQ(Utils::FormatTime(inf), "--");
    EXPECT_EQ(Utils::FormatTime(-inf), "--");
    EXPECT_EQ(Utils::FormatTime(std::numeric_limits<float>::max()).substr(0, 10), "2000000000");
    EXPECT_EQ(Utils::FormatTime(-5), "-5");
}

TEST(IntBool, Conversions) {
    const std::pair<int, bool> cases[] = {{0, false}, {-3, false}, {1, true}, {2, true}};
    for (auto [value, expected] : cases) EXPECT_EQ(Utils::IntToBool(value), expected) << value;
    EXPECT_EQ(Utils::BoolToInt(true), 1);
    EXPECT_EQ(Utils::BoolToInt(false), 0);
}

}  // namespace
}  // namespace Quenby::Testing
