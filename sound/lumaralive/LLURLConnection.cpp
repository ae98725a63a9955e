#include "lumaralive/LLURLConnection.h"

#include "lumaralive/LLServerSettings.h"

#include "Log.h"
#include "foundation/RunLoop.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(char* text) const { curl_free(text); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlPtr<char> urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
        return nullptr;
    return CurlPtr<char>(text);
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

// The transfer's reply so far, with the cap that ends it.
struct ReplySink {
    std::string* body;
    std::size_t limit;
    bool overflowed = false;
};

size_t appendReply(char* data, size_t size, size_t count, void* context)
{
    auto* sink = static_cast<ReplySink*>(context);
    size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;  // makes curl stop with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

int checkCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(context)->load(std::memory_order_acquire) ? 1 : 0;
}

}  // namespace

LMRef<LLURLConnection> LLURLConnection::connectionWithRequest(Request request, LLURLConnectionDelegate* delegate)
{
    return lmInit(new LLURLConnection, [&](LLURLConnection& c) { return c.initWithRequest(std::move(request), delegate); });
}

bool LLURLConnection::isAllowedURL(const std::string& url)
{
    initialiseCurlOnce();
    CurlPtr<CURLU> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    CurlPtr<char> scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    CurlPtr<char> host = urlPart(parsed.get(), CURLUPART_HOST);
    if (!scheme || !host)
        return false;
    const std::string schemeText = scheme.get();
    if (schemeText == "https")
        return true;
    return schemeText == "http" && isLoopbackHost(host.get());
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
    Outcome outcome = self->perform();
    RunLoop::main().post([self = std::move(self), outcome = std::move(outcome)] { self->deliver(outcome); });
}

LLURLConnection::Outcome LLURLConnection::perform()
{
    Outcome outcome;
    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl) {
        outcome.error = "could not create a transfer";
        return outcome;
    }
    CurlPtr<curl_slist> headers;
    for (const auto& [name, value] : request_.headers)
        headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
    headers.reset(curl_slist_append(headers.release(), "Expect:"));  // no 100-continue round trip

    ReplySink sink{&outcome.body, LLServerSettings::maxReplyBytes()};
    const std::string authorities = LLServerSettings::certificateAuthorities();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authorities.empty()) {
        curl_blob blob{const_cast<char*>(authorities.data()), authorities.size(), CURL_BLOB_COPY};
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeoutSeconds * 1000));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &cancelled_);
    if (request_.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request_.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    }

    CURLcode result = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.statusCode);
    if (sink.overflowed)
        outcome.error = "reply larger than " + std::to_string(sink.limit) + " bytes";
    else if (result != CURLE_OK)
        outcome.error = errorText[0] ? errorText : curl_easy_strerror(result);
    return outcome;
}

void LLURLConnection::deliver(const Outcome& outcome)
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
