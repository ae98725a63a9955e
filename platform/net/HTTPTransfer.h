#pragma once
// One HTTP transfer over libcurl: a request in, a reply out. Certificate checks are always on;
// redirects are never followed; the reply is capped; the whole transfer has a time-out.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HTTPRequest {
    std::string url;
    std::string method = "GET";  // GET or POST
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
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

// Whether the URL may be requested: "https" anywhere, "http" only to a loopback host.
bool isAllowedHTTPURL(const std::string& url);

// Runs the transfer on the calling thread and waits for its end. A URL that is not allowed or a
// method other than GET and POST fails without a transfer.
HTTPReply performHTTPRequest(const HTTPRequest& request);

// Runs the transfer on a worker thread and hands the reply to `completion` on the main run loop,
// exactly once (also for a refused request), unless the main loop has ended by then. Dropping
// the task cancels the transfer and waits for its worker.
class HTTPTask {
public:
    using Completion = std::function<void(const HTTPReply&)>;

    HTTPTask(HTTPRequest request, Completion completion);
    // Cancels the transfer and waits for the worker.
    ~HTTPTask();
    HTTPTask(const HTTPTask&) = delete;
    HTTPTask& operator=(const HTTPTask&) = delete;

    // Ends the transfer early; its completion still runs, with an error.
    void cancel() { cancelled_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> cancelled_{false};
    std::thread worker_;
};
