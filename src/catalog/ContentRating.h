#pragma once
// The rating summary of one content: number of votes, mean vote on the scale 0..1 (1 = five
// stars) and the votes per rating value. Rating value i (0.2, 0.4, 0.6, 0.8, 1.0) stands for
// i + 1 stars.
//
// Read from a ratings object {"total": n, "mean": m, "details": {"0.2": n1, ..., "1": n5}}: the
// keys are the rating values in shortest decimal form; missing keys count 0, and a "details"
// array leaves every count 0. A missing "details", or a member of the wrong JSON type, is a
// failure (std::runtime_error naming the member).

#include <cstdint>
#include <map>

#include <nlohmann/json_fwd.hpp>

namespace Quenby {

class ContentRating {
public:
    static constexpr std::int32_t m_nRatingValues = 5;
    static float m_ratingValues[m_nRatingValues];

    explicit ContentRating(const nlohmann::ordered_json& ratings);

    // Replaces the votes, the mean and the counts.
    void Set(const nlohmann::ordered_json& ratings);
    // The index of the rating value exactly equal to `rating`, or -1.
    static std::int32_t GetRatingIndex(float rating);

    std::int32_t m_numVotes = 0;
    float m_average = 0;
    std::map<float, std::int32_t> m_details;
};

}  // namespace Quenby
