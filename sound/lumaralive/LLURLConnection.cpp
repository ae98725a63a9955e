#include "lumaralive/LLURLConnection.h"

#include "lumaralive/LLServerSettings.h"

#include "Log.h"
#include "foundation/RunLoop.h"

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
    // The worker holds the connection until its outcome is posted, so the last release happens
    // on the main thread, never on the worker.
    worker_ = std::thread(&LLURLConnection::run, LMRef<LLURLConnection>(this));
    return true;
}

LLURLConnection::~LLURLConnection()
{
    if (!worker_.joinable())
        return;
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}

void LLURLConnection::cancel()
{
    cancelled_.store(true, std::memory_order_release);
    delegate_ = nullptr;
}

void LLURLConnection::run(LMRef<LLURLConnection> self)
{
    HTTPReply outcome = self->perform();
    RunLoop::main()->post([self = std::move(self), outcome = std::move(outcome)] { self->deliver(outcome); });
}

HTTPReply LLURLConnection::perform() const
{
    HTTPRequest request = request_;
    request.maxReplyBytes = LLServerSettings::maxReplyBytes();
    request.certificateAuthorities = LLServerSettings::certificateAuthorities();
    request.cancelled = &cancelled_;
    return performHTTPRequest(request);
}

void LLURLConnection::deliver(const HTTPReply& outcome)
{
    if (cancelled_.load(std::memory_order_acquire) || !delegate_)
        return;
    LMRef<LLURLConnectionDelegate> delegate = delegate_;
    if (!outcome.error.empty()) {
        delegate_ = nullptr;
        delegate->connectionDidFailWithError(*this, outcome.error);
        return;
    }
    delegate->connectionDidReceiveResponse(*this, outcome.statusCode);
    if (cancelled_.load(std::memory_order_acquire))
        return;
    delegate->connectionDidReceiveData(*this, outcome.body);
    if (cancelled_.load(std::memory_order_acquire))
        return;
    delegate_ = nullptr;
    delegate->connectionDidFinishLoading(*this);
}
