#pragma once
// A one-thread HTTP server on 127.0.0.1 for the score-client tests: it answers each incoming
// request with the next canned response, records what it received, and stops after the last
// response, after a few idle seconds, or when destroyed.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CannedHTTPServer {
public:
    struct Response {
        Response(int statusCode, std::string text, std::string headers = "")
            : status(statusCode), body(std::move(text)), extraHeaders(std::move(headers)) {}
        int status;
        std::string body;
        std::string extraHeaders;  // each line ending in "\r\n"
    };
    struct Received {
        std::string method;
        std::string target;  // path and query, as sent
        std::string headers;
        std::string body;
    };

    explicit CannedHTTPServer(std::vector<Response> responses);
    ~CannedHTTPServer();
    CannedHTTPServer(const CannedHTTPServer&) = delete;
    CannedHTTPServer& operator=(const CannedHTTPServer&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string baseURL() const;
    std::vector<Received> received() const;

private:
    void serve();
    bool waitReadable(int socket) const;
    bool readRequest(int client, Received& request) const;

    std::vector<Response> responses_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    std::thread thread_;
};
