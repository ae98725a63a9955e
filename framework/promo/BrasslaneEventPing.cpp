/*
 * Sends the try-button ping to the current target and counts the transfers still in flight. send
 * increments gPending, and the reply callback logs the shortened body or the error and then
 * decrements it. The target is process-wide and read at send time, so a later setTarget affects
 * only later pings.
 */
#include "BrasslaneEventPing.h"

#include "PlovioManager.h"

#include "Log.h"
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
            lmLog("BrasslaneEventPing: %s", lmLoggable(reply.error).c_str());
        // The count drops on both outcomes, so pendingCount returns to zero once every reply or
        // error has arrived.
        --gPending;
    });
}

std::size_t BrasslaneEventPing::pendingCount()
{
    return gPending;
}

std::string BrasslaneEventPing::loggedBody(const std::string& body)
{
    return lmLoggable(body, kLoggedCharacters);
}
