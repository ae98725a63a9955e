#pragma once
// One asynchronous HTTP request for the score clients. The transfer runs on a worker thread;
// its outcome reaches the delegate on the main run loop's thread.

#include "LMObject.h"
#include "net/HTTPTransfer.h"

#include <memory>
#include <string>

class LLURLConnection;

// Told about a connection's progress, on the main thread. A transfer that got a whole reply,
// whatever its HTTP status, calls `connectionDidReceiveResponse`, then `connectionDidReceiveData`
// once with the whole reply, then `connectionDidFinishLoading`; anything else calls
// `connectionDidFailWithError` alone, with the reason.
class LLURLConnectionDelegate : public LMObject {
public:
    virtual void connectionDidReceiveResponse(LLURLConnection& connection, long statusCode) = 0;
    virtual void connectionDidReceiveData(LLURLConnection& connection, const std::string& data) = 0;
    virtual void connectionDidFailWithError(LLURLConnection& connection, const std::string& error) = 0;
    virtual void connectionDidFinishLoading(LLURLConnection& connection) = 0;
};

class LLURLConnection : public LMObject {
public:
    // Its reply cap and trusted certificates are taken from LLServerSettings when it starts.
    using Request = HTTPRequest;

    // Starts the request at once. The connection holds its delegate until it has reported the
    // outcome or is cancelled. Answers null, without calling the delegate, when the URL is not
    // "https" (or "http" to this machine) or the method is not GET or POST.
    //
    // Redirects are never followed: a redirect arrives as the reply it is. HTTPS servers must
    // hold a certificate for their host name chaining to LLServerSettings::certificateAuthorities.
    // A reply longer than LLServerSettings::maxReplyBytes fails the connection, as does the
    // request's time-out.
    static LMRef<LLURLConnection> connectionWithRequest(Request request, LLURLConnectionDelegate* delegate);

    // Whether the URL may be requested: "https" anywhere, "http" only to a loopback host.
    static bool isAllowedURL(const std::string& url);

    const Request& request() const { return request_; }

    // Stops the transfer and drops the delegate; the delegate hears nothing more. Main thread.
    void cancel();

protected:
    LLURLConnection() = default;
    ~LLURLConnection() override;
    bool initWithRequest(Request request, LLURLConnectionDelegate* delegate);

private:
    HTTPRequest transferRequest() const;
    void deliver(const HTTPReply& outcome);  // main thread

    Request request_;
    LMRef<LLURLConnectionDelegate> delegate_;  // main thread only; null once cancelled or reported
    std::unique_ptr<HTTPTask> task_;
};
