#pragma once
// Where the score clients send their requests and how much of a reply they accept. The host
// sets these once at start-up; the clients read them whenever they build a request.

#include <cstddef>
#include <string>

class LLServerSettings {
public:
    // Base URL of the high-score server, ending in "/" or not; request paths such as
    // "api/post-score" are appended to it. Empty (the default) means no server: the clients
    // then refuse to start requests. Only "https" URLs are accepted, and "http" to this machine.
    static std::string serverURL();
    static void setServerURL(std::string url);

    // Replies longer than this fail as network failures, so a hostile server cannot exhaust memory.
    static std::size_t maxReplyBytes();
    static void setMaxReplyBytes(std::size_t bytes);

    static constexpr std::size_t kDefaultMaxReplyBytes = 1024 * 1024;

    // Seconds a request may take in all before it fails.
    static double requestTimeoutSeconds();
    static void setRequestTimeoutSeconds(double seconds);

    static constexpr double kDefaultRequestTimeoutSeconds = 10;

    // PEM certificates of the authorities that HTTPS servers must chain to, in place of the
    // system's store; empty (the default) means the system's store.
    static std::string certificateAuthorities();
    static void setCertificateAuthorities(std::string pem);

    // The server URL joined with a request path, with exactly one "/" between them.
    static std::string urlForPath(const std::string& path);
};
