#include "BrasslaneEventPing.h"

#include "PlovioManager.h"

#include "Log.h"
#include "foundation/Utf8.h"
#include "net/HTTPTransfer.h"

namespace {

// Main thread only.
BrasslaneEventPing::Target gTarget{PlovioManager::kMakerSite, ""};
std::size_t gPending = 0;

}  // namespace

void BrasslaneEventPing::setTarget(Target target)
{
    gTarget = std::move(target);
}

const BrasslaneEventPing::Target& BrasslaneEventPing::target()
{
    return gTarget;
}

void BrasslaneEventPing::resetTarget()
{
    gTarget = {PlovioManager::kMakerSite, ""};
}

void BrasslaneEventPing::send()
{
    HTTPRequest request;
    request.url = url(gTarget.siteURL);
    request.timeoutSeconds = kTimeoutSeconds;
    request.maxReplyBytes = kMaxReplyBytes;
    request.certificateAuthorities = gTarget.certificateAuthorities;
    ++gPending;
    HTTPTask::send(std::move(request), [](const HTTPReply& reply) {
        if (reply.succeeded())
            lmLog("%s", loggedBody(reply.body).c_str());
        else
            lmLog("BrasslaneEventPing: %s", reply.error.c_str());
        --gPending;
    });
}

std::size_t BrasslaneEventPing::pendingCount()
{
    return gPending;
}

std::string BrasslaneEventPing::loggedBody(const std::string& body)
{
    const std::u32string characters = decodeUtf8(body);
    std::string shown;
    for (std::size_t i = 0; i < characters.size() && i < kLoggedCharacters; ++i) {
        // A reply cannot start log lines of its own or steer the terminal: C0 and C1 controls,
        // DEL and the line and paragraph separators become spaces.
        const char32_t c = characters[i];
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
        appendUtf8(shown, control ? U' ' : characters[i]);
    }
    if (characters.size() > kLoggedCharacters)
        shown += lmFormat("... (%zu bytes)", body.size());
    return shown;
}
