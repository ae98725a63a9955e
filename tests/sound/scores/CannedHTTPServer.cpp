/*
 * Serves one canned HTTP response per accepted connection, in list order, from a background thread
 * that the constructor starts. serve walks responses_: it waits with waitReadable for a
 * connection, reads the request with readRequest, records it under mutex_ into received_, then
 * sends the response and closes the client. The destructor sets stop_, which every poll loop
 * checks each slice, and then joins the thread. received() copies the record under the same mutex,
 * so tests may call it while the thread runs.
 */
#include "CannedHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace {

// Each poll waits at most this long, so a set stop_ is noticed within about 50 ms.
constexpr int kPollSliceMs = 50;
// How long one wait may pass without the socket becoming readable before the server gives up on
// it.
constexpr auto kIdleLimit = std::chrono::seconds(5);
// Reading stops once a request reaches 1 MiB, whatever its Content-Length says.
constexpr std::size_t kRequestLimit = 1 << 20;

// Loops because send may take only part of the data; MSG_NOSIGNAL keeps a closed peer from raising
// SIGPIPE in the test process, and any failure silently drops the rest.
void sendAll(int socket, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;  // the client went away (a cancelled request)
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

CannedHTTPServer::CannedHTTPServer(std::vector<Response> responses) : responses_(std::move(responses))
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the zero-initialised address, so the kernel picks a free one, which
    // getsockname then reads back into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The thread starts only after port_ is set and the listener is ready; it reads responses_
    // without the lock, as no member shown here changes it afterwards.
    thread_ = std::thread(&CannedHTTPServer::serve, this);
}

CannedHTTPServer::~CannedHTTPServer()
{
    // serve and waitReadable check stop_ on every poll slice, so join returns about one slice
    // after this store.
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::string CannedHTTPServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<CannedHTTPServer::Received> CannedHTTPServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

bool CannedHTTPServer::waitReadable(int socket) const
{
    const auto deadline = std::chrono::steady_clock::now() + kIdleLimit;
    // Polls in short slices rather than once for kIdleLimit so that stop_ is seen promptly; a poll
    // timeout or error simply starts the next slice.
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        if (poll(&entry, 1, kPollSliceMs) > 0)
            return true;
    }
    return false;
}

void CannedHTTPServer::serve()
{
    for (const Response& response : responses_) {
        // The server ends when no client arrives within the idle limit or stop_ is set; any
        // remaining responses are then never sent.
        if (!waitReadable(listener_))
            return;
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        Received request;
        // A request that breaks off or never completes its headers is not recorded and gets no
        // reply, but it still uses up this response.
        if (readRequest(client, request)) {
            {
                std::lock_guard lock(mutex_);
                received_.push_back(request);
            }
            // Connection: close plus Content-Length tells the client where the body ends;
            // extraHeaders must carry their own line ends, and the blank line follows them.
            sendAll(client, "HTTP/1.1 " + std::to_string(response.status) + " Canned\r\nContent-Length: " +
                                std::to_string(response.body.size()) + "\r\nConnection: close\r\n" +
                                response.extraHeaders + "\r\n" + response.body);
        }
        close(client);
    }
}

bool CannedHTTPServer::readRequest(int client, Received& request) const
{
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[4096];
    while (data.size() < kRequestLimit) {
        // Stops once the headers and the announced body have arrived; for example, headers ending
        // at offset 100 with Content-Length 10 need 114 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
            break;
        if (!waitReadable(client))
            return false;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        // The terminator is searched over all data so far until it is first found, so one split
        // across two recv calls is still found.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            request.headers = data.substr(0, headerEnd);
            // Only this exact spelling with one space is matched; a request without it is treated
            // as having no body.
            std::size_t field = request.headers.find("Content-Length: ");
            if (field != std::string::npos)
                bodyLength = std::strtoul(request.headers.c_str() + field + 16, nullptr, 10);
        }
    }
    // Hitting the size limit before the headers end fails the request.
    if (headerEnd == std::string::npos)
        return false;
    std::size_t methodEnd = request.headers.find(' ');
    std::size_t targetEnd = request.headers.find(' ', methodEnd + 1);
    request.method = request.headers.substr(0, methodEnd);
    request.target = request.headers.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    // substr clips the body to what arrived when the limit cut reading short, and drops any bytes
    // beyond the declared length.
    request.body = data.substr(headerEnd + 4, bodyLength);
    return true;
}
