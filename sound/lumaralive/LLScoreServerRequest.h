#pragma once
// Reads score lists, and the rank a score would have, from the high-score server.

#include "lumaralive/LLScoreServerClient.h"

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>

class LLScoreServerRequest : public LLScoreServerClient {
public:
    static LMRef<LLScoreServerRequest> serverWithGameName(const std::string& gameName, LLScoreServerDelegate* delegate);

    // Asks for a list of scores; the query type and flags mean what the server says they mean.
    // Answers whether a connection started; false when no server is set or its URL is not allowed.
    bool requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags, const std::string& category);
    bool requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags);
    // Asks for the rank `score` would have in `category`.
    bool requestRankForScore(int32_t score, const std::string& category);

    // After `scoreRequestOk`: the reply's "scores" array (see llParseScores).
    std::optional<PropertyValue::Array> parseScores() const;
    // After `scoreRequestRankOk`: the integer in the reply, ignoring surrounding non-digits.
    int32_t parseRank() const;

protected:
    LLScoreServerRequest() = default;
    ~LLScoreServerRequest() override = default;
    bool initWithGameName(const std::string& gameName, LLScoreServerDelegate* delegate);

private:
    bool startRequest(const std::string& path, const std::string& query, bool rankOnly);
    const char* requestName() const override { return "Score request"; }
    void requestFinished() override;
    void requestFailed(bool refusedByServer) override;

    std::string gameName_;  // percent-encoded
    bool reqRankOnly_ = false;
};
