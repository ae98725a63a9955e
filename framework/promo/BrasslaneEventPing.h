#pragma once
// The advert's try-button event ping to the maker's web site: sent and forgotten. Its transfer
// lives until the reply arrives, past the screen that sent it; the reply is only logged, cut
// short, since the body comes from outside. Main thread.

#include "QVExport.h"

#include <cstddef>
#include <string>

class QV_EXPORT BrasslaneEventPing {
public:
    struct Target {
        std::string siteURL;                 // "https://host" without a trailing slash
        std::string certificateAuthorities;  // PEM; empty: the system's store
    };

    // Where pings go: the maker's site unless a test points them at its own server.
    static void setTarget(Target target);
    static const Target& target();
    static void resetTarget();

    static std::string url(const std::string& siteURL) { return siteURL + kPath; }
    // Starts one ping; its reply is logged on the main loop.
    static void send();
    // Pings whose reply has not arrived yet.
    static std::size_t pendingCount();

    // What the console shows of a reply body: at most kLoggedCharacters characters of it, read as
    // UTF-8, control characters as spaces, with the body's size when it was cut.
    static std::string loggedBody(const std::string& body);

    static constexpr const char* kPath = "/brasslane_event.php?type=tryButtonPressed";
    static constexpr double kTimeoutSeconds = 60;
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
    static constexpr std::size_t kLoggedCharacters = 120;
};
