/*
 * Runs one HTTP GET or POST through a libcurl easy handle. performHTTPRequest checks the URL and
 * method, builds the header list, sets options through setOptions and, for a form, a MIME body
 * from makeForm. appendReply collects the reply into a capped string, while checkCancelled polls
 * the caller's flag. HTTPTask runs that call on a worker thread and posts the reply to the main
 * run loop, where a shared flag decides whether the completion still runs, and HTTPTask::send
 * keeps otherwise unowned tasks in a static map until their completion erases them.
 */
#include "HTTPTransfer.h"
#include "URLComponents.h"

#include "Log.h"
#include "foundation/RunLoop.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <memory>

namespace {

// One deleter for the three libcurl handle kinds, so CurlPtr frees each kind with its own cleanup
// call.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(curl_mime* form) const { curl_mime_free(form); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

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
    const size_t bytes = size * count;
    // With the default 1 MiB limit, a chunk that would take the body past 1048576 bytes is dropped
    // whole, not truncated.
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;  // makes curl stop with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

int checkCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancelled = static_cast<const std::atomic<bool>*>(context);
    // A nonzero return tells libcurl to abort the transfer; a null flag never cancels.
    return cancelled && cancelled->load(std::memory_order_acquire) ? 1 : 0;
}

// The multipart body of the parts; null when curl ran out of memory.
CurlPtr<curl_mime> makeForm(CURL* handle, const std::vector<HTTPFormPart>& parts)
{
    CurlPtr<curl_mime> form(curl_mime_init(handle));
    for (const HTTPFormPart& field : parts) {
        // A failed curl_mime_init leaves form null, so the first part is null and the whole form
        // fails.
        curl_mimepart* part = form ? curl_mime_addpart(form.get()) : nullptr;
        if (!part)
            return nullptr;
        curl_mime_name(part, field.name.c_str());
        curl_mime_data(part, field.value.data(), field.value.size());
        if (!field.fileName.empty())
            curl_mime_filename(part, field.fileName.c_str());
        if (!field.contentType.empty())
            curl_mime_type(part, field.contentType.c_str());
    }
    return form;
}

void setCredentials(CURL* handle, const HTTPBasicCredentials& credentials)
{
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_USERNAME, credentials.username.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, credentials.password.c_str());
}

void setOptions(CURL* handle, const HTTPRequest& request, curl_slist* headers, ReplySink& sink, char* errorText)
{
    // errorText and sink must outlive curl_easy_perform, because libcurl writes into them during
    // the transfer; both live on performHTTPRequest's stack.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.certificateAuthorities.empty()) {
        // CURL_BLOB_COPY makes libcurl copy the certificates, so the local blob may go out of
        // scope after the call.
        curl_blob blob{const_cast<char*>(request.certificateAuthorities.data()), request.certificateAuthorities.size(),
                       CURL_BLOB_COPY};
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
    }
    // Keeps libcurl from using signals for its time-outs, since transfers also run on worker
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The default 10 seconds becomes 10000 milliseconds, covering the whole transfer.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // libcurl calls the transfer-info callback only when progress is on, so this line is what lets
    // checkCancelled end a transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, request.cancelled);
    if (request.basicCredentials)
        setCredentials(handle, *request.basicCredentials);
    if (request.method == "POST" && request.form.empty()) {
        // libcurl does not copy POSTFIELDS; request.body stays valid because the request outlives
        // curl_easy_perform. A form POST skips this and uses CURLOPT_MIMEPOST instead.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
}

}  // namespace

// Parsing the URL also sets up libcurl once, before the first transfer.
bool isAllowedHTTPURL(const std::string& url, bool withCredentials)
{
    const std::optional<URLComponents> parts = parseURL(url);
    if (!parts)
        return false;
    if (parts->scheme == "https")
        return true;
    return parts->scheme == "http" && !withCredentials && isLoopbackHost(parts->host);
}

HTTPReply performHTTPRequest(const HTTPRequest& request)
{
    HTTPReply reply;
    // This runs before curl_easy_init because its parseURL call performs curl_global_init once.
    if (!isAllowedHTTPURL(request.url, carriesCredentials(request))) {
        reply.error = carriesCredentials(request) ? "refused to send credentials without https"
                                                  : "refused a URL that is not https (or http to this machine)";
        return reply;
    }
    if (request.method != "GET" && request.method != "POST") {
        reply.error = "refused the method " + request.method;
        return reply;
    }
    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl) {
        reply.error = "could not create a transfer";
        return reply;
    }
    CurlPtr<curl_slist> headers;
    for (const auto& [name, value] : request.headers)
        headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
    // A header name with no value removes the Expect header libcurl would add.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));  // no 100-continue round trip

    ReplySink sink{&reply.body, request.maxReplyBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    setOptions(curl.get(), request, headers.get(), sink, errorText);
    const bool postsForm = request.method == "POST" && !request.form.empty();
    CurlPtr<curl_mime> form = postsForm ? makeForm(curl.get(), request.form) : nullptr;
    if (postsForm && !form) {
        reply.error = "could not build the form";
        return reply;
    }
    if (form)
        curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    const CURLcode result = curl_easy_perform(curl.get());
    // Stays 0 when no response arrived, for example after a refused connection.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.statusCode);
    // An overflow also makes curl_easy_perform fail with a write error; the cap is reported in
    // place of that error.
    if (sink.overflowed)
        reply.error = "reply larger than " + std::to_string(sink.limit) + " bytes";
    else if (result != CURLE_OK)
        reply.error = errorText[0] ? errorText : curl_easy_strerror(result);
    return reply;
}

HTTPTask::HTTPTask(HTTPRequest request, Completion completion)
{
    // Points the request at this task's flag before the request moves into the worker.
    request.cancelled = cancelled_.get();
    worker_ = std::thread([request = std::move(request), completion = std::move(completion),
                           cancelled = std::shared_ptr<const std::atomic<bool>>(cancelled_)]() mutable {
        HTTPReply reply = performHTTPRequest(request);
        // The flag is read on the main thread, where tasks are cancelled and dropped, so a reply
        // already queued still finds out that nobody wants it.
        RunLoop::main()->post([completion = std::move(completion), cancelled = std::move(cancelled),
                               reply = std::move(reply)] {
            if (!cancelled->load(std::memory_order_acquire))
                completion(reply);
        });
    });
}

HTTPTask::~HTTPTask()
{
    // Setting the flag first makes checkCancelled abort a running transfer, so the join below does
    // not wait out the time-out.
    cancel();
    // The worker itself frees the task when the main loop refuses its completion, and with it
    // the last holder of the task's owner.
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}

void HTTPTask::send(HTTPRequest request, Completion completion)
{
    // The tasks sent and not yet completed; main thread. What is left at exit is cancelled.
    static std::map<uint64_t, std::unique_ptr<HTTPTask>> kept;
    static uint64_t lastSent = 0;
    // Keys grow with each send, so a finished task's key is never reused.
    const uint64_t sent = ++lastSent;
    auto finished = [sent, completion = std::move(completion)](const HTTPReply& reply) {
        completion(reply);
        // Erasing the entry destroys the task after its completion has run.
        kept.erase(sent);
    };
    kept[sent] = std::make_unique<HTTPTask>(std::move(request), std::move(finished));
}
