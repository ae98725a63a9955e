#pragma once
// A one-thread HTTP server on 127.0.0.1 for the tests of network clients: it answers each incoming
// request with the next canned response, records what it received, and stops after the last
// response, after a few idle seconds, or when destroyed. Given an identity it speaks HTTPS; a
// connection whose TLS handshake fails uses up its response.

#include "TestIdentity.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ClientStream;
struct ssl_ctx_st;

class CannedHTTPServer {
public:
    struct Response {
        Response(int statusCode, std::string text, std::string headers = "")
            : status(statusCode), body(std::move(text)), extraHeaders(std::move(headers)) {}
        int status;
        std::string body;
        std::string extraHeaders;  // each line ending in "\r\n"
        double delaySeconds = 0;  // how long a slow server waits before it answers
    };
    struct Received {
        std::string method;
        std::string target;  // path and query, as sent
        std::string headers;
        std::string body;
    };

    explicit CannedHTTPServer(std::vector<Response> responses, const std::optional<TestIdentity>& tls = std::nullopt);
    ~CannedHTTPServer();
    CannedHTTPServer(const CannedHTTPServer&) = delete;
    CannedHTTPServer& operator=(const CannedHTTPServer&) = delete;

    // "http://127.0.0.1:<port>/", or "https://..." with TLS
    std::string baseURL() const;
    std::vector<Received> received() const;

private:
    void serve();
    bool waitReadable(int socket) const;
    bool readRequest(ClientStream& client, Received& request) const;
    void waitBeforeAnswering(double seconds) const;

    struct TLSContextFree {
        void operator()(ssl_ctx_st* context) const;
    };

    std::vector<Response> responses_;
    std::unique_ptr<ssl_ctx_st, TLSContextFree> tls_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    std::thread thread_;
};
