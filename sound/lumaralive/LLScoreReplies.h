#pragma once
// Reading the high-score server's replies: pure functions of the reply's bytes, so that a
// hostile reply can be tried without a network.

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>

// A post's reply. "OK:" may carry "ranking=N" and "score_updated=B" fields, separated by ",";
// a field that is absent leaves the client's earlier value alone.
struct LLPostReply {
    bool ok = false;  // the reply begins with "OK"
    std::optional<uint64_t> ranking;  // negative values read as 0
    std::optional<bool> scoreUpdated;
};
LLPostReply llParsePostReply(const std::string& reply);

// The "scores" array of a JSON object, with JSON nulls left out wherever they appear in it;
// nothing when the reply is not such an object or nests deeper than a fixed limit.
std::optional<PropertyValue::Array> llParseScores(const std::string& reply);

// The integer in the reply, ignoring the non-digits around it; at most INT32_MAX.
int32_t llParseRank(const std::string& reply);
