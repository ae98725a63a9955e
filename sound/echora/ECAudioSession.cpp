/*
 * A lock-guarded shared session created on first ask, whose base setters only store the value and
 * return true, and which forwards interruptions to a delegate it does not retain.
 */
#include "echora/ECAudioSession.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex sharedLock;
LMRef<ECAudioSession> shared;

}  // namespace

LMRef<ECAudioSession> ECAudioSession::sharedInstance()
{
    std::lock_guard lock(sharedLock);
    // Runs on the first ask and again after setSharedInstance with null.
    if (!shared)
        shared = LMRef<ECAudioSession>::adopt(new ECAudioSession);
    return shared;
}

void ECAudioSession::setSharedInstance(LMRef<ECAudioSession> session)
{
    std::lock_guard lock(sharedLock);
    shared.swap(session);
    // The old session is released here, after unlocking, when `session` goes.
}

bool ECAudioSession::setCategory(const std::string& category)
{
    category_ = category;
    return true;
}

bool ECAudioSession::setActive(bool active)
{
    active_ = active;
    return true;
}

void ECAudioSession::waitBeforeRetry(double seconds)
{
    // Blocks the calling thread for the whole wait.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void ECAudioSession::beginInterruption()
{
    if (delegate_)
        delegate_->beginInterruption();
}

void ECAudioSession::endInterruption(uint64_t flags)
{
    // The flags are passed on untouched; with no delegate, both begin and end are dropped.
    if (delegate_)
        delegate_->endInterruptionWithFlags(flags);
}
