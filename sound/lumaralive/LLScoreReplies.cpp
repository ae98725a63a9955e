/*
 * Turns the high-score server's raw replies into values: a colon-and-comma field list for posts, a
 * JSON object's "scores" array as property values, and the first run of digits as a rank. The
 * functions keep no state and throw nothing, and malformed input ends in an empty or default
 * result.
 */
#include "lumaralive/LLScoreReplies.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Deeper replies are refused rather than converted, so a hostile reply cannot exhaust the stack.
constexpr int kMaxJSONDepth = 64;

// Every separator ends a piece, so "a,,b" gives "a", "", "b", and an empty text gives one empty
// piece; the result is never empty.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Nulls have no property-list form: callers leave them out of their container.
std::optional<PropertyValue> toPropertyValue(const nlohmann::json& json, int depth)
{
    // The scores array enters at depth 0 and each nested level adds 1, so one value 65 levels
    // inside it fails the whole conversion.
    if (depth > kMaxJSONDepth)
        return std::nullopt;
    switch (json.type()) {
    case nlohmann::json::value_t::string:
        return PropertyValue(json.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return PropertyValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return PropertyValue(json.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        // Integers above INT64_MAX, such as 18446744073709551615, become a double instead of
        // wrapping negative.
        if (json.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return PropertyValue(json.get<double>());
        return PropertyValue(json.get<int64_t>());
    case nlohmann::json::value_t::number_float:
        return PropertyValue(json.get<double>());
    case nlohmann::json::value_t::array: {
        PropertyValue::Array array;
        for (const auto& element : json) {
            if (element.is_null())
                continue;
            auto value = toPropertyValue(element, depth + 1);
            // One refused element (too deep, or binary) discards its container and, through every
            // caller above it, the whole reply.
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PropertyValue(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        PropertyValue::Dictionary dictionary;
        for (const auto& [key, element] : json.items()) {
            if (element.is_null())
                continue;
            auto value = toPropertyValue(element, depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.emplace(key, std::move(*value));
        }
        return PropertyValue(std::move(dictionary));
    }
    default:
        return std::nullopt;  // binary (or a discarded value)
    }
}

}  // namespace

LLPostReply llParsePostReply(const std::string& reply)
{
    LLPostReply parsed;
    parsed.ok = reply.starts_with("OK");
    // A bare "OK" counts as success but carries no fields, so ranking and score_updated stay
    // unset.
    if (!reply.starts_with("OK:"))
        return parsed;
    // Index 1 always exists because the reply begins with "OK:", and text after a second colon is
    // not read; "OK:ranking=5,score_updated=1" gives the fields "ranking=5" and "score_updated=1".
    for (const std::string& field : split(split(reply, ':')[1], ',')) {
        const std::vector<std::string> nameAndValue = split(field, '=');
        if (nameAndValue.size() < 2)
            continue;  // a malformed field carries nothing
        const PropertyValue value(nameAndValue[1]);
        if (nameAndValue[0] == "ranking")
            parsed.ranking = static_cast<uint64_t>(std::max<int64_t>(0, value.integerValue()));
        else if (nameAndValue[0] == "score_updated")
            parsed.scoreUpdated = value.boolValue();
    }
    return parsed;
}

std::optional<PropertyValue::Array> llParseScores(const std::string& reply)
{
    // With exceptions off, invalid JSON yields a discarded value, which fails the object check
    // below.
    const nlohmann::json json = nlohmann::json::parse(reply, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto scores = json.find("scores");
    if (scores == json.end() || !scores->is_array())
        return std::nullopt;
    std::optional<PropertyValue> converted = toPropertyValue(*scores, 0);
    if (!converted)
        return std::nullopt;
    return std::move(*converted->array());
}

int32_t llParseRank(const std::string& reply)
{
    std::size_t position = 0;
    // Only the first run of digits is read: "rank: 42 of 100" gives 42, "-5" gives 5, and a reply
    // without digits gives 0.
    while (position < reply.size() && !isDigit(reply[position]))
        ++position;
    int64_t rank = 0;
    for (; position < reply.size() && isDigit(reply[position]); ++position)
        rank = std::min<int64_t>(INT32_MAX, rank * 10 + (reply[position] - '0'));
    return static_cast<int32_t>(rank);
}
