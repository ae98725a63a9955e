#include "lumaralive/LLScoreServerClient.h"

#include "lumaralive/LLServerSettings.h"

#include "Log.h"
#include "net/HTTPTransfer.h"

namespace {

constexpr std::size_t kLoggedReplyLimit = 512;

}  // namespace

LLScoreServerClient::~LLScoreServerClient()
{
    if (connection_)
        connection_->cancel();
}

void LLScoreServerClient::setConnection(LMRef<LLURLConnection> connection)
{
    if (connection_ && connection_ != connection)
        connection_->cancel();
    connection_ = std::move(connection);
}

bool LLScoreServerClient::startConnection(LLURLConnection::Request request)
{
    receivedData_.clear();
    statusCode_ = 0;
    if (request.url.empty()) {
        lmLog("lumaralive: no score server set");
        return false;
    }
    request.timeoutSeconds = LLServerSettings::requestTimeoutSeconds();
    setConnection(LLURLConnection::connectionWithRequest(std::move(request), this));
    return connection_ != nullptr;
}

void LLScoreServerClient::connectionDidReceiveResponse(LLURLConnection&, long statusCode)
{
    receivedData_.clear();
    statusCode_ = statusCode;
}

void LLScoreServerClient::connectionDidReceiveData(LLURLConnection&, const std::string& data)
{
    receivedData_ += data;
}

void LLScoreServerClient::connectionDidFailWithError(LLURLConnection&, const std::string& error)
{
    setConnection(nullptr);
    logFailure(error);
    requestFailed(false);
}

void LLScoreServerClient::connectionDidFinishLoading(LLURLConnection&)
{
    setConnection(nullptr);
    if (isSuccessStatus(statusCode_)) {
        requestFinished();
        return;
    }
    logFailure(lmFormat("HTTP status %ld: %s", statusCode_, printableReply().c_str()));
    requestFailed(true);
}

void LLScoreServerClient::logFailure(const std::string& reason) const
{
    lmLog("lumaralive: %s failed. Reason: %s", requestName(), reason.c_str());
}

std::string LLScoreServerClient::printableReply() const
{
    std::string shown = receivedData_.substr(0, kLoggedReplyLimit);
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    if (receivedData_.size() > kLoggedReplyLimit)
        shown += "...";
    return shown;
}
