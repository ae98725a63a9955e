/*
 * Serves canned HTTP or HTTPS responses on a loopback port from one background thread. The
 * constructor binds to a kernel-chosen port, then starts serve, which takes one connection per
 * response in order: it reads a full request, records it under the mutex, waits any configured
 * delay, then writes the response. Every wait polls in short slices and checks stop_, so the
 * destructor ends the thread within one slice before it closes the listener.
 */
#include "CannedHTTPServer.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int kPollSliceMs = 50;
constexpr auto kIdleLimit = kHangLimit;
// 1 << 20 = 1048576 bytes; larger requests are cut off at about this size.
constexpr std::size_t kRequestLimit = 1 << 20;

SSL_CTX* makeTLSContext(const TestIdentity& identity)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificate = BIO_new_mem_buf(identity.certificatePEM.data(), static_cast<int>(identity.certificatePEM.size()));
    BIO* key = BIO_new_mem_buf(identity.keyPEM.data(), static_cast<int>(identity.keyPEM.size()));
    X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    // Each parsed object is freed below in every case; on failure the whole context is freed as
    // well, and SSL_CTX_free accepts null.
    bool ok = context && x509 && privateKey && SSL_CTX_use_certificate(context, x509) == 1 &&
              SSL_CTX_use_PrivateKey(context, privateKey) == 1;
    X509_free(x509);
    EVP_PKEY_free(privateKey);
    BIO_free(certificate);
    BIO_free(key);
    if (!ok) {
        SSL_CTX_free(context);
        throw std::runtime_error("test server: cannot set up TLS");
    }
    return context;
}

}  // namespace

// One accepted client, read and written plainly or through TLS. Closes the socket when done.
class ClientStream {
public:
    ClientStream(int socket, SSL_CTX* tls) : socket_(socket)
    {
        if (!tls)
            return;
        // A client that stops in the middle of a handshake must not hold the server for ever.
        timeval limit{std::chrono::duration_cast<std::chrono::seconds>(kIdleLimit).count(), 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ssl_ = SSL_new(tls);
        SSL_set_fd(ssl_, socket_);
    }
    ~ClientStream()
    {
        if (ssl_)
            SSL_free(ssl_);
        close(socket_);
    }
    ClientStream(const ClientStream&) = delete;
    ClientStream& operator=(const ClientStream&) = delete;

    int socket() const { return socket_; }
    bool handshake() { return !ssl_ || SSL_accept(ssl_) == 1; }
    // TLS can hold decrypted bytes that polling the socket does not report, so readRequest checks
    // this before waiting for readability.
    bool hasBufferedData() const { return ssl_ && SSL_pending(ssl_) > 0; }

    long receive(char* buffer, std::size_t size)
    {
        if (ssl_)
            return SSL_read(ssl_, buffer, static_cast<int>(size));
        return recv(socket_, buffer, size, 0);
    }

    void sendAll(const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // Partial writes are continued from where they stopped; the plain path passes
            // MSG_NOSIGNAL, while the TLS path relies on SIGPIPE being blocked in serve.
            long n = ssl_ ? SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent))
                          : send(socket_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;  // the client went away (a cancelled request)
            sent += static_cast<std::size_t>(n);
        }
    }

private:
    int socket_;
    SSL* ssl_ = nullptr;
};

void CannedHTTPServer::TLSContextFree::operator()(ssl_ctx_st* context) const
{
    SSL_CTX_free(context);
}

CannedHTTPServer::CannedHTTPServer(std::vector<Response> responses, const std::optional<TestIdentity>& tls)
    : responses_(std::move(responses))
{
    if (tls)
        tls_.reset(makeTLSContext(*tls));
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so bind picks a free port and getsockname reads it
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once port_, tls_ and the listener are all set.
    thread_ = std::thread(&CannedHTTPServer::serve, this);
}

CannedHTTPServer::~CannedHTTPServer()
{
    stop_ = true;
    thread_.join();
    // The listener is closed only after the join, so the thread never polls a closed descriptor.
    close(listener_);
}

std::string CannedHTTPServer::baseURL() const
{
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + "/";
}

std::vector<CannedHTTPServer::Received> CannedHTTPServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

bool CannedHTTPServer::waitReadable(int socket) const
{
    const auto deadline = std::chrono::steady_clock::now() + kIdleLimit;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        if (poll(&entry, 1, kPollSliceMs) > 0)
            return true;
    }
    return false;
}

void CannedHTTPServer::serve()
{
    // TLS writes to a client that hung up must fail with EPIPE, not end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // Each loop pass spends one response on one connection, whether or not the handshake and the
    // read succeed. The loop ends early when the listener stays idle past the limit or stop_ is
    // set.
    for (const Response& response : responses_) {
        if (!waitReadable(listener_))
            return;
        int socket = accept(listener_, nullptr, nullptr);
        if (socket < 0)
            return;
        ClientStream client(socket, tls_.get());
        Received request;
        if (client.handshake() && readRequest(client, request)) {
            {
                std::lock_guard lock(mutex_);
                // The request is recorded before the delay, so a test can see it while the answer
                // is still held.
                received_.push_back(request);
            }
            waitBeforeAnswering(response.delaySeconds);
            // For example, Response(200, "ok") sends "HTTP/1.1 200 Canned\r\nContent-Length:
            // 2\r\nConnection: close\r\n\r\nok".
            client.sendAll("HTTP/1.1 " + std::to_string(response.status) + " Canned\r\nContent-Length: " +
                           std::to_string(response.body.size()) + "\r\nConnection: close\r\n" +
                           response.extraHeaders + "\r\n" + response.body);
        }
    }
}

void CannedHTTPServer::waitBeforeAnswering(double seconds) const
{
    // A zero delay gives a deadline that has already passed, so nothing sleeps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stop_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollSliceMs));
}

bool CannedHTTPServer::readRequest(ClientStream& client, Received& request) const
{
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[4096];
    // Reads until the headers plus the declared body have arrived or the limit is reached. For
    // example, headers 100 bytes long with "Content-Length: 10" give headerEnd 100, so reading
    // stops once 114 bytes are held.
    while (data.size() < kRequestLimit) {
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
            break;
        if (!client.hasBufferedData() && !waitReadable(client.socket()))
            return false;
        long n = client.receive(buffer, sizeof buffer);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            request.headers = data.substr(0, headerEnd);
            std::size_t field = request.headers.find("Content-Length: ");
            // The match is case-sensitive and takes the first occurrence; 16 is the length of
            // "Content-Length: ". With no such field the body length stays 0.
            if (field != std::string::npos)
                bodyLength = std::strtoul(request.headers.c_str() + field + 16, nullptr, 10);
        }
    }
    if (headerEnd == std::string::npos)
        return false;
    std::size_t methodEnd = request.headers.find(' ');
    std::size_t targetEnd = request.headers.find(' ', methodEnd + 1);
    request.method = request.headers.substr(0, methodEnd);
    request.target = request.headers.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    // substr clips the body to the bytes that arrived, and any bytes past the declared length are
    // dropped.
    request.body = data.substr(headerEnd + 4, bodyLength);
    return true;
}
