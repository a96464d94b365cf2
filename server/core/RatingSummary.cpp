#include "core/RatingSummary.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace QuenbyServer {

namespace {

constexpr double kTolerance = 1e-6;

// The "details" keys: each rating value in its shortest decimal form.
constexpr std::array<const char*, RatingSummary::kMaxStars> kDetailKeys{"0.2", "0.4", "0.6", "0.8", "1"};

void CheckStars(int stars) {
    if (stars < 1 || stars > RatingSummary::kMaxStars) {
        throw std::out_of_range("a vote has 1 to 5 stars, not " + std::to_string(stars));
    }
}

}  // namespace

std::optional<int> RatingSummary::StarsOfRating(double rating) {
    if (std::abs(rating + 1.0) <= kTolerance) {
        return 0;
    }
    for (int stars = 1; stars <= kMaxStars; ++stars) {
        if (std::abs(rating - RatingOfStars(stars)) <= kTolerance) {
            return stars;
        }
    }
    return std::nullopt;
}

double RatingSummary::RatingOfStars(int stars) {
    CheckStars(stars);
    return stars / static_cast<double>(kMaxStars);
}

void RatingSummary::Add(int stars, int votes) {
    CheckStars(stars);
    m_votes[stars - 1] += votes;
}

int RatingSummary::Total() const {
    int total = 0;
    for (int votes : m_votes) {
        total += votes;
    }
    return total;
}

double RatingSummary::Mean() const {
    const int total = Total();
    if (total == 0) {
        return 0.0;
    }
    long long starSum = 0;
    for (int stars = 1; stars <= kMaxStars; ++stars) {
        starSum += static_cast<long long>(stars) * m_votes[stars - 1];
    }
    return static_cast<double>(starSum) / (static_cast<double>(total) * kMaxStars);
}

nlohmann::ordered_json RatingSummary::ToJson() const {
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
    for (int stars = 1; stars <= kMaxStars; ++stars) {
        details[kDetailKeys[stars - 1]] = m_votes[stars - 1];
    }
    return {{"total", Total()}, {"mean", Mean()}, {"details", std::move(details)}};
}

void RatingSummary::AppendJson(std::string& text) const {
    text += R"({"total":)";
    text += std::to_string(Total());
    text += R"(,"mean":)";
    // The shortest text that reads back as the mean, with ".0" on a whole number as the JSON
    // library writes it.
    char number[32];
    const char* end = std::to_chars(number, number + sizeof number, Mean()).ptr;
    const std::string_view mean(number, static_cast<std::size_t>(end - number));
    text += mean;
    if (mean.find_first_of(".e") == std::string_view::npos) {
        text += ".0";
    }
    text += R"(,"details":{)";
    for (int stars = 1; stars <= kMaxStars; ++stars) {
        text += stars == 1 ? "\"" : ",\"";
        text += kDetailKeys[stars - 1];
        text += "\":";
        text += std::to_string(m_votes[stars - 1]);
    }
    text += "}}";
}

}  // namespace QuenbyServer
