#include "lumaralive/LLURLConnection.h"

#include "lumaralive/LLServerSettings.h"

#include "Log.h"

LMRef<LLURLConnection> LLURLConnection::connectionWithRequest(Request request, LLURLConnectionDelegate* delegate)
{
    return lmInit(new LLURLConnection, [&](LLURLConnection& c) { return c.initWithRequest(std::move(request), delegate); });
}

bool LLURLConnection::isAllowedURL(const std::string& url)
{
    return isAllowedHTTPURL(url);
}

bool LLURLConnection::initWithRequest(Request request, LLURLConnectionDelegate* delegate)
{
    if (!isAllowedURL(request.url)) {
        lmLog("lumaralive: refused to request a URL that is not https (or http to this machine)");
        return false;
    }
    if (request.method != "GET" && request.method != "POST")
        return false;
    request_ = std::move(request);
    delegate_ = LMRef<LLURLConnectionDelegate>(delegate);
    // The transfer holds the connection until its outcome is delivered or dropped, so the last
    // release happens on the main thread, never on the worker.
    auto deliver = [self = LMRef<LLURLConnection>(this)](const HTTPReply& outcome) { self->deliver(outcome); };
    task_ = std::make_unique<HTTPTask>(transferRequest(), std::move(deliver));
    return true;
}

LLURLConnection::~LLURLConnection() = default;

void LLURLConnection::cancel()
{
    delegate_ = nullptr;
    if (task_)
        task_->cancel();
}

HTTPRequest LLURLConnection::transferRequest() const
{
    HTTPRequest request = request_;
    request.maxReplyBytes = LLServerSettings::maxReplyBytes();
    request.certificateAuthorities = LLServerSettings::certificateAuthorities();
    return request;
}

// The delegate may cancel the connection from any of its calls; nothing more reaches it then.
void LLURLConnection::deliver(const HTTPReply& outcome)
{
    LMRef<LLURLConnectionDelegate> delegate = delegate_;
    if (!delegate)
        return;
    if (!outcome.error.empty()) {
        delegate_ = nullptr;
        delegate->connectionDidFailWithError(*this, outcome.error);
        return;
    }
    delegate->connectionDidReceiveResponse(*this, outcome.statusCode);
    if (!delegate_)
        return;
    delegate->connectionDidReceiveData(*this, outcome.body);
    if (!delegate_)
        return;
    delegate_ = nullptr;
    delegate->connectionDidFinishLoading(*this);
}
