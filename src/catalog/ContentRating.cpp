#include "catalog/ContentRating.h"

#include <charconv>
#include <string>

#include <nlohmann/json.hpp>

#include "catalog/ContentRecordReader.h"

namespace Quenby {

float ContentRating::m_ratingValues[ContentRating::m_nRatingValues] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};

namespace {
// "0.2", "0.4", "0.6", "0.8", "1": the shortest decimal form, always with a point.
std::string RatingKey(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string key = error == std::errc() ? std::string(text, end) : std::to_string(value);
    for (char& c : key)
        if (c == ',') c = '.';
    return key;
}
}  // namespace

ContentRating::ContentRating(const nlohmann::ordered_json& ratings) {
    const float values[m_nRatingValues] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (std::int32_t i = 0; i < m_nRatingValues; ++i) m_ratingValues[i] = values[i];
    Set(ratings);
}

void ContentRating::Set(const nlohmann::ordered_json& ratings) {
    ContentRecordReader record(ratings, "ratings");
    m_numVotes = record.Int("total");
    m_average = record.Float("mean");
    m_details.clear();
    for (float value : m_ratingValues) m_details[value] = 0;
    const nlohmann::ordered_json& details = record.Required("details");
    if (details.is_array()) return;
    ContentRecordReader counts(details, "ratings \"details\"");
    for (float value : m_ratingValues) m_details[value] = counts.Int(RatingKey(value));
}

std::int32_t ContentRating::GetRatingIndex(float rating) {
    for (std::int32_t i = 0; i < m_nRatingValues; ++i)
        if (m_ratingValues[i] == rating) return i;
    return -1;
}

}  // namespace Quenby
