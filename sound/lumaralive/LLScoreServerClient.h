#pragma once
// The connection plumbing both score clients share: one connection at a time, the reply
// gathered as it arrives, failures logged with their reason (never a key), and the outcome
// handed to the concrete client on the main thread.

#include "lumaralive/LLScoreServerDelegate.h"
#include "lumaralive/LLURLConnection.h"

#include <string>

class LLScoreServerClient : public LLURLConnectionDelegate {
public:
    // The connection in progress, null when idle. Replacing it cancels the previous one.
    LLURLConnection* connection() const { return connection_.get(); }
    void setConnection(LMRef<LLURLConnection> connection);

    void connectionDidReceiveResponse(LLURLConnection& connection, long statusCode) override;
    void connectionDidReceiveData(LLURLConnection& connection, const std::string& data) override;
    void connectionDidFailWithError(LLURLConnection& connection, const std::string& error) override;
    void connectionDidFinishLoading(LLURLConnection& connection) override;

protected:
    ~LLScoreServerClient() override;

    // Empties the reply and starts the request with the settings' time-out. Answers whether a
    // connection started; false when the URL is empty (no server set) or not allowed.
    bool startConnection(LLURLConnection::Request request);

    // How log lines name the client's requests ("Post Score", ...).
    virtual const char* requestName() const = 0;
    // A reply with a 2xx status arrived whole.
    virtual void requestFinished() = 0;
    // The request failed, already logged: no reply (network, TLS, time-out, reply too long), or
    // `refusedByServer` for a reply whose status is not 2xx.
    virtual void requestFailed(bool refusedByServer) = 0;

    // The reason may hold the server's words: the log shows them through lmLoggable.
    void logFailure(const std::string& reason) const;
    const std::string& receivedData() const { return receivedData_; }
    LLScoreServerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(LLScoreServerDelegate* delegate) { delegate_ = LMRef<LLScoreServerDelegate>(delegate); }

private:
    LMRef<LLScoreServerDelegate> delegate_;
    std::string receivedData_;
    long statusCode_ = 0;
    LMRef<LLURLConnection> connection_;
};
