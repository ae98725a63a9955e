#pragma once
// One HTTP transfer over libcurl: a request in, a reply out. Certificate checks are always on;
// redirects are never followed; the reply is capped; the whole transfer has a time-out. A request
// that carries credentials goes over HTTPS only, loopback included.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// One part of a multipart/form-data body: a text value, or a file when `fileName` is set.
struct HTTPFormPart {
    std::string name;
    std::string value;
    std::string fileName;
    std::string contentType;  // of a file part; empty lets the client choose
};

// User name and password for basic authentication; never logged.
struct HTTPBasicCredentials {
    std::string username;
    std::string password;
};

struct HTTPRequest {
    std::string url;
    std::string method = "GET";  // GET or POST
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When not empty, a POST sends these parts, in order, as multipart/form-data in place of `body`.
    std::vector<HTTPFormPart> form;
    // Sent pre-emptively, once: a refused login is not tried again.
    std::optional<HTTPBasicCredentials> basicCredentials;
    // Set when `body` or `form` holds a secret, so the request is refused over plain HTTP.
    bool sendsCredentials = false;
    double timeoutSeconds = 10;
    std::size_t maxReplyBytes = 1024 * 1024;
    // PEM certificates HTTPS servers must chain to, in place of the system's store; empty means
    // the system's store.
    std::string certificateAuthorities;
    // Set from another thread to end the transfer early (not owned; may be null).
    const std::atomic<bool>* cancelled = nullptr;
};

struct HTTPReply {
    long statusCode = 0;
    std::string body;
    std::string error;  // empty when a whole reply arrived, whatever its status
    bool succeeded() const { return error.empty(); }
};

// A 2xx status.
inline bool isSuccessStatus(long statusCode)
{
    return statusCode >= 200 && statusCode < 300;
}

// Whether the URL may be requested: "https" anywhere, "http" only to a loopback host and only
// without credentials.
bool isAllowedHTTPURL(const std::string& url, bool withCredentials = false);

// Whether the request carries a secret: basic credentials or a body marked as holding one.
inline bool carriesCredentials(const HTTPRequest& request)
{
    return request.sendsCredentials || request.basicCredentials.has_value();
}

// Runs the transfer on the calling thread and waits for its end. A URL that is not allowed for the
// request or a method other than GET and POST fails without a transfer.
HTTPReply performHTTPRequest(const HTTPRequest& request);

// Runs the transfer on a worker thread and hands the reply to `completion` on the main run loop,
// at most once (a refused request completes too, with its error). Once the task is cancelled or
// dropped on the main thread, its completion never runs, even when the reply is already waiting
// in the loop; it is also skipped when the main loop has ended. Dropping the task cancels the
// transfer and waits for its worker.
class HTTPTask {
public:
    using Completion = std::function<void(const HTTPReply&)>;

    HTTPTask(HTTPRequest request, Completion completion);
    // Cancels the transfer and waits for the worker.
    ~HTTPTask();
    HTTPTask(const HTTPTask&) = delete;
    HTTPTask& operator=(const HTTPTask&) = delete;

    // Fire and forget, main thread: a task nobody holds or cancels. It is kept until its
    // completion has run, however soon its starter goes; one still running at exit is cancelled.
    static void send(HTTPRequest request, Completion completion);

    // Ends the transfer early; its completion does not run.
    void cancel() { cancelled_->store(true, std::memory_order_release); }

private:
    // Shared with the worker and with the reply it posts, which may outlive the task.
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::thread worker_;
};
