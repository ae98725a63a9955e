#include "echora/ECAudioSession.h"
#include "LMSingleton.h"

#include <chrono>
#include <thread>

namespace {

constinit LMSingleton<ECAudioSession> shared;

}  // namespace

LMRef<ECAudioSession> ECAudioSession::sharedInstance()
{
    return shared.retained([] { return LMRef<ECAudioSession>::adopt(new ECAudioSession); });
}

void ECAudioSession::setSharedInstance(LMRef<ECAudioSession> session)
{
    shared.replace(std::move(session));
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
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void ECAudioSession::beginInterruption()
{
    if (delegate_)
        delegate_->beginInterruption();
}

void ECAudioSession::endInterruption(uint64_t flags)
{
    if (delegate_)
        delegate_->endInterruptionWithFlags(flags);
}
