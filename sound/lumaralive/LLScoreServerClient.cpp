/*
 * Runs one request at a time for the score clients. startConnection resets the reply and opens a
 * connection with this object as its delegate. The connection's call-backs then collect the status
 * and body, and the end of the exchange becomes requestFinished or requestFailed on the concrete
 * client.
 */
#include "lumaralive/LLScoreServerClient.h"

#include "lumaralive/LLServerSettings.h"

#include "Log.h"
#include "net/HTTPTransfer.h"

LLScoreServerClient::~LLScoreServerClient()
{
    // Cancelling clears the connection's delegate, so no call-back reaches this object after it is
    // gone.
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
    // The connection is dropped before the subclass hears the outcome, so a request it starts from
    // inside requestFinished or requestFailed is not cancelled afterwards.
    setConnection(nullptr);
    if (isSuccessStatus(statusCode_)) {
        requestFinished();
        return;
    }
    logFailure("HTTP status " + std::to_string(statusCode_) + ": " + receivedData_);
    requestFailed(true);
}

void LLScoreServerClient::logFailure(const std::string& reason) const
{
    lmLog("lumaralive: %s failed. Reason: %s", requestName(), lmLoggable(reason).c_str());
}
