#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace QuenbyServer {

// The votes of one content, counted per number of stars (1 to 5).
// On the wire a vote is a rating value, stars / 5 (0.2, 0.4, 0.6, 0.8, 1), and a summary is
// {"total": votes, "mean": mean rating value (0 without votes), "details": {"0.2": n, ..., "1": n}}.
class RatingSummary {
public:
    static constexpr int kMaxStars = 5;

    // Stars of a rating value sent by a player: 1..5 for the five rating values, 0 for -1 (the
    // player's "no star selected", which withdraws the vote), none for anything else. Players send
    // 32-bit floats widened to double (0.8 arrives as 0.800000011920929), so values match within 1e-6.
    static std::optional<int> StarsOfRating(double rating);
    static double RatingOfStars(int stars);

    void Add(int stars, int votes);
    int Total() const;
    double Mean() const;

    nlohmann::ordered_json ToJson() const;
    // Appends the text ToJson() dumps to, without building the tree (a vote's answer).
    void AppendJson(std::string& text) const;

    bool operator==(const RatingSummary&) const = default;

private:
    std::array<int, kMaxStars> m_votes{};
};

}  // namespace QuenbyServer
