/*
 * Builds GET requests for score lists, or for a score's rank, from the configured server URL, a
 * fixed path and a query string, and starts them through the shared client plumbing. The mode of
 * the last request decides which delegate call-back a finished reply reaches. The reply stays in
 * the received data for parseScores or parseRank to read.
 */
#include "lumaralive/LLScoreServerRequest.h"

#include "lumaralive/LLScoreReplies.h"
#include "lumaralive/LLServerSettings.h"
#include "net/PercentEncoding.h"

#include "Log.h"

LMRef<LLScoreServerRequest> LLScoreServerRequest::serverWithGameName(const std::string& gameName,
                                                                     LLScoreServerDelegate* delegate)
{
    return lmInit(new LLScoreServerRequest, [&](LLScoreServerRequest& r) { return r.initWithGameName(gameName, delegate); });
}

bool LLScoreServerRequest::initWithGameName(const std::string& gameName, LLScoreServerDelegate* delegate)
{
    // Stored already percent-encoded, so each query can embed it as is; this never fails.
    gameName_ = percentEncode(gameName);
    setDelegate(delegate);
    return true;
}

bool LLScoreServerRequest::requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags,
                                         const std::string& category)
{
    // The query places offset before limit, whatever the parameter order; device is always sent
    // empty.
    const std::string query =
        lmFormat("?gamename=%s&querytype=%d&offset=%d&limit=%d&flags=%d&category=%s&device=%s", gameName_.c_str(),
                 queryType, offset, limit, flags, percentEncode(category).c_str(), "");
    return startRequest("api/get-scores", query, false);
}

bool LLScoreServerRequest::requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags)
{
    return requestScores(queryType, limit, offset, flags, "");
}

bool LLScoreServerRequest::requestRankForScore(int32_t score, const std::string& category)
{
    const std::string query =
        lmFormat("?gamename=%s&category=%s&score=%d", gameName_.c_str(), percentEncode(category).c_str(), score);
    return startRequest("api/get-rank-for-score", query, true);
}

bool LLScoreServerRequest::startRequest(const std::string& path, const std::string& query, bool rankOnly)
{
    reqRankOnly_ = rankOnly;
    LLURLConnection::Request request;
    const std::string url = LLServerSettings::urlForPath(path);
    // With no server set the URL stays empty, so startConnection logs and refuses instead of
    // requesting the bare query.
    if (!url.empty())
        request.url = url + query;
    return startConnection(std::move(request));
}

std::optional<PropertyValue::Array> LLScoreServerRequest::parseScores() const
{
    return llParseScores(receivedData());
}

int32_t LLScoreServerRequest::parseRank() const
{
    return llParseRank(receivedData());
}

void LLScoreServerRequest::requestFinished()
{
    LLScoreServerDelegate* target = delegate();
    if (!target)
        return;
    if (reqRankOnly_)
        target->scoreRequestRankOk(*this);
    else
        target->scoreRequestOk(*this);
}

// Network failures and refusals by the server reach the delegate alike.
void LLScoreServerRequest::requestFailed(bool)
{
    if (LLScoreServerDelegate* target = delegate())
        target->scoreRequestFail(*this);
}
