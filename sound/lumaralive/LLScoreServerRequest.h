#pragma once
// Reads score lists, and the rank a score would have, from the high-score server.

#include "lumaralive/LLScoreServerDelegate.h"
#include "lumaralive/LLURLConnection.h"

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>

class LLScoreServerRequest : public LLURLConnectionDelegate {
public:
    static LMRef<LLScoreServerRequest> serverWithGameName(const std::string& gameName, LLScoreServerDelegate* delegate);

    // Asks for a list of scores; the query type and flags mean what the server says they mean.
    // Answers whether a connection started; false when no server is set or its URL is not allowed.
    bool requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags, const std::string& category);
    bool requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags);
    // Asks for the rank `score` would have in `category`.
    bool requestRankForScore(int32_t score, const std::string& category);

    // After `scoreRequestOk`: the reply's "scores" array (of score dictionaries), or nothing when
    // the reply is not a JSON object holding an array there.
    std::optional<PropertyValue::Array> parseScores() const;
    // After `scoreRequestRankOk`: the integer in the reply, ignoring surrounding non-digits.
    int32_t parseRank() const;

    // The connection in progress, null when idle. Replacing it cancels the previous one.
    LLURLConnection* connection() const { return connection_.get(); }
    void setConnection(LMRef<LLURLConnection> connection);

    void connectionDidReceiveResponse(LLURLConnection& connection, long statusCode) override;
    void connectionDidReceiveData(LLURLConnection& connection, const std::string& data) override;
    void connectionDidFailWithError(LLURLConnection& connection, const std::string& error) override;
    void connectionDidFinishLoading(LLURLConnection& connection) override;

protected:
    LLScoreServerRequest() = default;
    ~LLScoreServerRequest() override;
    bool initWithGameName(const std::string& gameName, LLScoreServerDelegate* delegate);

private:
    bool startRequest(const std::string& path, const std::string& query, bool rankOnly);

    std::string gameName_;  // percent-encoded
    LMRef<LLScoreServerDelegate> delegate_;
    std::string receivedData_;
    bool reqRankOnly_ = false;
    LMRef<LLURLConnection> connection_;
};
